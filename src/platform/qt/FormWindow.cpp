#include "FormWindow.h"

#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "Command.h"
#include "Controls.h"
#include "Text.h"

namespace platform::qt {

namespace {

// The form's font name as written in the layout, and what stands in for it where it is missing.
const char kPGothic[] =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const char* const kPGothicStandIns[] = {"MS PGothic", "IPAPGothic"};

}  // namespace

QFont FormFont(const FontDesc& desc) {
  QStringList families{ToQString(desc.Name)};
  if (desc.Name == kPGothic || desc.Name == kPGothicStandIns[0]) {
    for (const char* standIn : kPGothicStandIns) families << QString::fromUtf8(standIn);
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const QString& family : families) {
    if (QFontDatabase::hasFamily(family)) {
      font.setFamilies({family});
      break;
    }
  }
  // A negative height is the characters' height in pixels; a positive one, the cell's, is near
  // enough to it.
  if (desc.Height != 0) font.setPixelSize(std::abs(desc.Height));
  return font;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/zelvar/icons/%1x%1/zelvar.png").arg(size), QSize(size, size));
  }
  return icon;
}

FormWindow::FormWindow(TForm& form) : QWidget(nullptr), form_(form) {
  setObjectName(QString::fromStdString(form.Name));
  if (form.Border == BorderStyle::Single) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(form.ClientWidth, form.ClientHeight);
  } else {
    resize(form.ClientWidth, form.ClientHeight);
  }
  if (form.Color == "clBtnFace") {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
  }
  setFont(FormFont(form.Font));
  setWindowIcon(AppIcon());

  std::map<const TControl*, QWidget*> widgets{{&form, this}};
  for (TControl* control : form.Controls()) {
    QWidget* widget = MakeControlWidget(*control, widgets.at(control->Parent()));
    widgets[control] = widget;
    if (control->Kind() == ControlKind::Memo) {
      static_cast<QPlainTextEdit*>(widget)->viewport()->installEventFilter(this);
    } else if (control->Kind() == ControlKind::Edit) {
      widget->installEventFilter(this);
    }
  }
  HookPeer(form, this);
  SetTabOrder();
  // Drops are refused at each drag while the form does not take them.
  setAcceptDrops(true);
}

void FormWindow::SetTabOrder() {
  // The focus goes through each parent's controls by their tab order, entering a group box
  // where the group box's own tab order puts it.
  std::vector<QWidget*> chain;
  auto add = [&](auto& self, const TControl& parent) -> void {
    std::vector<TControl*> children;
    for (TControl* child : parent.Children()) {
      if (child->TabOrder >= 0) children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
      return a->TabOrder < b->TabOrder;
    });
    for (TControl* child : children) {
      if (child->Kind() == ControlKind::GroupBox) {
        self(self, *child);
      } else {
        chain.push_back(findChild<QWidget*>(QString::fromStdString(child->Name)));
      }
    }
  };
  add(add, form_);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void FormWindow::PlaceOnScreen() {
  if (form_.Placement != Position::ScreenCenter) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame's size is known only once the window is on screen, so the client area is what is
  // centred.
  QRect area = screen->availableGeometry();
  setGeometry(QRect(area.center() - QPoint(width() / 2, height() / 2), size()));
}

std::vector<std::string> FormWindow::DroppedFiles(const QMimeData* data) const {
  std::vector<std::string> names;
  if (!form_.AcceptsDroppedFiles() || data == nullptr) return names;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    QByteArray name = QFile::encodeName(url.toLocalFile());
    names.emplace_back(name.constData(), static_cast<std::size_t>(name.size()));
  }
  return names;
}

bool FormWindow::TakeDrag(QEvent* event) {
  auto* drag = static_cast<QDropEvent*>(event);
  std::vector<std::string> names = DroppedFiles(drag->mimeData());
  if (names.empty()) {
    drag->ignore();
    return false;
  }
  drag->acceptProposedAction();
  if (event->type() == QEvent::Drop) {
    // The form gets the files as a posted message, after the drop is over, so that the drag's
    // source is not held while a command (or a message box) runs.
    QTimer::singleShot(0, this, [this, names = std::move(names)]() mutable {
      RunCommand([&] {
        TWMDropFiles message{WM_DROPFILES, NewDropHandle(std::move(names)), 0, 0};
        form_.DispatchFromPeer(&message);
      });
    });
  }
  return true;
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  TakeDrag(event);
}
void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
  TakeDrag(event);
}
void FormWindow::dropEvent(QDropEvent* event) {
  TakeDrag(event);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  // Files dropped on a memo or the edit box are the form's, as anywhere on the window; their
  // text drops stay theirs.
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (!DroppedFiles(static_cast<QDropEvent*>(event)->mimeData()).empty())
        return TakeDrag(event);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace platform::qt
