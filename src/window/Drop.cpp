// Files dropped on the main window: one local file becomes the source file.

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "io/InputFile.h"
#include "window/Command.h"
#include "window/MainWindow.h"

namespace zelvar::window {

namespace {

// LocalFiles is the local file names that data carries, in order.
QStringList LocalFiles(const QMimeData* data) {
  QStringList names;
  if (data == nullptr) return names;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) names << url.toLocalFile();
  }
  return names;
}

}  // namespace

bool MainWindow::takeDrag(QDropEvent* event) {
  QStringList names = LocalFiles(event->mimeData());
  if (names.isEmpty()) {
    event->ignore();
    return false;
  }
  // While work goes on the source stays as it was: the files are refused, and not as text either.
  if (working()) {
    event->ignore();
    return true;
  }
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) {
    // The files are taken once the drop is over, so that the drag's source is not held while a
    // message box waits.
    QTimer::singleShot(
        0, this, [this, names = std::move(names)] { guarded([&] { takeDroppedFiles(names); }); });
  }
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  takeDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  takeDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
  takeDrag(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!LocalFiles(drag->mimeData()).isEmpty()) return takeDrag(drag);
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::takeDroppedFiles(const QStringList& names) {
  prompts_->BringToFront();
  if (names.size() > 1) {
    prompts_->Message(QStringLiteral("only one file can be accepted."), QStringLiteral("error"));
  } else if (names.isEmpty()) {
    prompts_->Message(QStringLiteral("something is wrong."), QStringLiteral("error"));
  } else if (io::IsReadableFile(QFile::encodeName(names.first()).toStdString())) {
    // The name is taken whole, however long: a cut name could name another file.
    setSourceFile(names.first());
  }
}

}  // namespace zelvar::window
