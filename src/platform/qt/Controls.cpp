#include "Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>

#include "Command.h"
#include "Text.h"

namespace platform::qt {

MemoEdit::MemoEdit(TControl& control, QWidget* parent) : QPlainTextEdit(parent), control_(control) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(control.VerticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAsNeeded);
  SetEditable(!control.ReadOnly);
  // Raw text keeps what the user typed; plain text would turn no-break spaces into spaces.
  edits_ = connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    shown_ = FromQString(document()->toRawText());
    control_.SetTextFromPeer(shown_);
  });
}

MemoEdit::~MemoEdit() {
  // The base class's teardown may still signal a change, when this part is gone.
  disconnect(edits_);
}

void MemoEdit::SetEditable(bool editable) {
  setReadOnly(!editable);
  if (!editable) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void MemoEdit::ShowBytes(const std::string& bytes) {
  if (bytes == shown_) return;
  shown_ = bytes;
  showing_ = true;
  setPlainText(ShownText(bytes, kShownLimit, &cut_));
  showing_ = false;
  SetEditable(!control_.ReadOnly && !cut_);
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
  // Every Enter makes a plain line break: with Shift, Qt would insert a Unicode line separator.
  if (!isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    insertPlainText(QStringLiteral("\n"));
    ensureCursorVisible();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
  // The selection as it is: Qt's plain text would turn no-break spaces into spaces.
  auto* data = new QMimeData;
  data->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
  return data;
}

namespace {

// Peer shows a control's state changes in its widget; it is a child of the widget, so it goes
// with it and then unhooks itself from the control.
class Peer : public QObject, public ControlPeer {
 public:
  Peer(TControl& control, QWidget* widget) : QObject(widget), control_(control), widget_(widget) {
    control_.SetPeer(this);
  }
  ~Peer() override {
    if (control_.Peer() == this) control_.SetPeer(nullptr);
  }

  void StateChanged(TControl& control) override {
    QString text = control.Kind() == ControlKind::Memo ? QString() : ToQString(control.Text());
    switch (control.Kind()) {
      case ControlKind::Form:
        widget_->setWindowTitle(text);
        break;
      case ControlKind::Label: {
        // A label grows to fit its caption, as an auto-sized label does: the layout's sizes
        // were measured in a font that may be missing here.
        auto* label = static_cast<QLabel*>(widget_);
        label->setText(text);
        label->resize(label->sizeHint().expandedTo(QSize(control.Width, control.Height)));
        break;
      }
      case ControlKind::GroupBox:
        static_cast<QGroupBox*>(widget_)->setTitle(text);
        break;
      case ControlKind::Memo:
        static_cast<MemoEdit*>(widget_)->ShowBytes(control.Text());
        break;
      case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(widget_);
        if (edit->text() != text) edit->setText(text);
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = static_cast<QCheckBox*>(widget_);
        box->setText(text);
        box->setChecked(control.Checked());
        break;
      }
      case ControlKind::Button:
        static_cast<QPushButton*>(widget_)->setText(text);
        break;
    }
    widget_->setEnabled(control.Enabled());
    // The window itself is shown by the message loop; only its hiding is the control's.
    if (control.Kind() != ControlKind::Form || !control.Visible())
      widget_->setVisible(control.Visible());
  }

 private:
  TControl& control_;
  QWidget* widget_;
};

}  // namespace

void HookPeer(TControl& control, QWidget* widget) {
  auto* peer = new Peer(control, widget);
  peer->StateChanged(control);
}

QWidget* MakeControlWidget(TControl& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.Kind()) {
    case ControlKind::Form:
      throw Exception("a form cannot sit on a form: " + control.Name);
    case ControlKind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::GroupBox:
      widget = new QGroupBox(parent);
      break;
    case ControlKind::Memo:
      widget = new MemoEdit(control, parent);
      break;
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setReadOnly(control.ReadOnly);
      QObject::connect(edit, &QLineEdit::textEdited, edit, [&control](const QString& text) {
        control.SetTextFromPeer(FromQString(text));
      });
      widget = edit;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(parent);
      // Qt has flipped the box already; the control flips its own state and raises its event,
      // and the box then shows whatever state that left.
      QObject::connect(box, &QCheckBox::clicked, box, [&control, box] {
        RunCommand([&control] { control.ClickFromPeer(); });
        box->setChecked(control.Checked());
      });
      widget = box;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(parent);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, button,
                       [&control] { RunCommand([&control] { control.ClickFromPeer(); }); });
      widget = button;
      break;
    }
  }
  widget->setObjectName(QString::fromStdString(control.Name));
  widget->setGeometry(control.Left, control.Top, control.Width, control.Height);
  if (control.TabOrder < 0) widget->setFocusPolicy(Qt::NoFocus);
  HookPeer(control, widget);
  return widget;
}

}  // namespace platform::qt
