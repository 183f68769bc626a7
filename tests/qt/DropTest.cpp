// Files dropped on the window become the form's dropped-files message.

#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "TempDir.h"
#include "WindowFixture.h"

using namespace platform;
using qt_testing::Modal;
using qt_testing::QtWindow;

namespace {

std::unique_ptr<QMimeData> Files(const std::vector<std::string>& names) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& name : names) urls << QUrl::fromLocalFile(QString::fromStdString(name));
  data->setUrls(urls);
  return data;
}

// The events go to the window's system window, at a point, as the platform sends them: Qt
// itself finds the widget under the point that takes drops.

// Offer drags data over point and tells whether the drag was accepted there.
bool Offer(QWidget* window, QPoint point, const QMimeData* data) {
  QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &enter);
  QDragLeaveEvent leave;
  QApplication::sendEvent(window->windowHandle(), &leave);
  return enter.isAccepted();
}

void Drop(QWidget* window, QPoint point, const QMimeData* data) {
  QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &enter);
  QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->windowHandle(), &drop);
}

// A spot of the window with no control on it.
const QPoint kBare(270, 12);

TEST_F(QtWindow, DragsAreTakenOnlyWhenTheyCarryLocalFiles) {
  testing_support::TempDir dir;
  const std::string file = dir.Write("a.txt", "x");
  QMimeData text;
  text.setText(QStringLiteral("just text"));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
  QMimeData mixed;
  mixed.setUrls({QUrl(QStringLiteral("https://example.org/a.txt")),
                 QUrl::fromLocalFile(QString::fromStdString(file))});

  EXPECT_TRUE(Offer(window, kBare, Files({file}).get()));
  EXPECT_TRUE(Offer(window, kBare, &mixed));
  EXPECT_FALSE(Offer(window, kBare, &text));
  EXPECT_FALSE(Offer(window, kBare, &web));
  // Over the memo a file is still the form's; text is the memo's own to take.
  const QPoint memo = Memo("Memo1")->geometry().center();
  EXPECT_TRUE(Offer(window, memo, Files({file}).get()));
  EXPECT_TRUE(Offer(window, memo, &text));
}

TEST_F(QtWindow, OneDroppedFileBecomesTheSourceFile) {
  testing_support::TempDir dir;
  // A name with a space and non-ASCII letters, as bytes in the file system's encoding.
  const std::string file = dir.Write("d\xC3\xA9j\xC3\xA0 vu.txt", "abc");
  const std::pair<const char*, QPoint> spots[] = {
      {"bare window", kBare},
      {"Memo1", Memo("Memo1")->geometry().center()},
      {"Button3", Find<QWidget>("Button3")->mapTo(window, QPoint(5, 5))},
  };
  for (const auto& [name, spot] : spots) {
    SCOPED_TRACE(name);
    form->Edit1->SetText("");
    form->CheckBox1->SetChecked(false);
    Drop(window, spot, Files({file}).get());
    Settle();
    EXPECT_EQ(form->Edit1->Text(), file);
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QString::fromUtf8(file.c_str()));
    EXPECT_TRUE(Find<QLineEdit>("Edit1")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(form->Memo1->Text(), "") << "the name went into the memo as text";
  }
  Click("Button7");
  EXPECT_EQ(form->Memo2->Text(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(strayModals.empty());
}

TEST_F(QtWindow, TwoDroppedFilesAreRefusedWithAMessageBox) {
  testing_support::TempDir dir;
  const std::string a = dir.Write("a", "1"), b = dir.Write("b", "2");
  QString text, caption;
  Modal<QMessageBox> answer([&](QMessageBox* box) {
    text = box->text();
    caption = box->windowTitle();
    box->accept();
  });
  Drop(window, kBare, Files({a, b}).get());
  Settle();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(text, "only one file can be accepted.");
  EXPECT_EQ(caption, "error");
  EXPECT_EQ(form->Edit1->Text(), "");
  EXPECT_FALSE(form->CheckBox1->Checked());
}

TEST_F(QtWindow, ADroppedFolderChangesNothing) {
  testing_support::TempDir dir;
  Drop(window, kBare, Files({dir.path()}).get());
  Settle();
  EXPECT_EQ(form->Edit1->Text(), "");
  EXPECT_FALSE(Find<QLineEdit>("Edit1")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_TRUE(strayModals.empty());
}

}  // namespace
