#pragma once

// The small window toolkit the application is written against: an application object, forms and
// their controls as plain state objects, open/save dialogs, message boxes, the dropped-files
// message and its handle, the file-exists test and the exception type. Nothing here needs a
// display: a form can be built, driven and inspected headless. Putting it on screen, dialogs and
// message boxes go through a Backend; the real one is a Qt module loaded on first need.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Exception is the toolkit's exception class; its message is what the exception display shows.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// TComponent owns the components created with it as owner and frees them with itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  TComponent* Owner() const { return owner_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> owned_;
};

enum class ControlKind { Form, Label, GroupBox, Memo, Edit, CheckBox, Button };

class TControl;

// ControlPeer is the widget that shows a realised control; it is told of every change made
// from code so that it can show the control's state.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void StateChanged(TControl& control) = 0;
};

// TControl keeps a control's whole state. Setters update the state and then the peer; edits a
// user makes in the peer come back through the FromPeer calls, so getters always read the state.
// Text is a byte string in the locale's narrow encoding, a line break being CR LF.
class TControl : public TComponent {
 public:
  TControl(TComponent* owner, ControlKind kind);

  ControlKind Kind() const { return kind_; }
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent);
  const std::vector<TControl*>& Children() const { return children_; }

  int Left = 0, Top = 0, Width = 0, Height = 0;
  int TabOrder = -1;  // -1: the control takes no focus (labels)
  bool ReadOnly = false;
  bool VerticalScrollBar = false;

  // Caption and Text are the one window text, under the names the controls use for it.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& caption) { SetText(caption); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetText(std::string&& text);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Checked is a check box's state; setting it from code to a new value raises OnClick, as a
  // user's click does.
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

  TNotifyEvent OnClick;

  // Click acts as a user's click: a check box flips its state (raising OnClick through
  // SetChecked), any other control raises OnClick. A disabled control ignores it.
  void Click();

  // SetTextFromPeer takes a user's edit without echoing it back to the peer.
  void SetTextFromPeer(const std::string& text) { text_ = text; }

  // ClickFromPeer is a user's click coming from the peer. Like every call a peer makes into
  // the program, it lets no exception out: one is shown by the application's exception
  // display instead (the window module has a C++ run time of its own).
  void ClickFromPeer();

  ControlPeer* Peer() const { return peer_; }
  void SetPeer(ControlPeer* peer) { peer_ = peer; }

 protected:
  void Changed();

 private:
  ControlKind kind_;
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  std::string text_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  ControlPeer* peer_ = nullptr;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner) : TControl(owner, ControlKind::Label) {}
};
class TGroupBox : public TControl {
 public:
  explicit TGroupBox(TComponent* owner) : TControl(owner, ControlKind::GroupBox) {}
};
class TMemo : public TControl {
 public:
  explicit TMemo(TComponent* owner) : TControl(owner, ControlKind::Memo) {}
};
class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* owner) : TControl(owner, ControlKind::Edit) {}
};
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* owner) : TControl(owner, ControlKind::CheckBox) {}
};
class TButton : public TControl {
 public:
  explicit TButton(TComponent* owner) : TControl(owner, ControlKind::Button) {}
};

// TCommonDialog is an open or save dialog; Execute shows it modally and, unless the user
// cancels, leaves the chosen full path in FileName.
class TCommonDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::string Title;
  std::string Filter;      // "name|pattern" pairs, as in "All files(*.*)|*.*"
  std::string DefaultExt;  // appended to a typed name that has no extension
  std::string FileName;
  virtual bool Execute() = 0;
};
class TOpenDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  bool Execute() override;
};
class TSaveDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
  bool Execute() override;
};

// Window messages: every message record starts with its number.
using HWND = std::uintptr_t;
struct DropHandle;
using HDROP = DropHandle*;

inline constexpr std::uint32_t WM_DROPFILES = 0x233;

struct TMessage {
  std::uint32_t Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  std::intptr_t Result;
};
struct TWMDropFiles {
  std::uint32_t Msg;
  HDROP Drop;
  std::intptr_t Unused;
  std::intptr_t Result;
};

enum class BorderStyle { Sizeable, Single };
enum class Position { Designed, ScreenCenter };

struct FontDesc {
  std::string Name;
  int Height = -12;  // negative: character height in pixels
  std::string Charset;
};

// ControlDesc is one row of a form's layout table.
struct ControlDesc {
  std::string_view Name;
  ControlKind Kind;
  std::string_view Parent;  // empty: the form itself
  int Left, Top, Width, Height;
  std::string_view Caption;
  int TabOrder;              // -1: none
  unsigned Settings;         // the flags below
  std::string_view OnClick;  // name of the handler bound to the click event, or empty
};

inline constexpr unsigned kReadOnly = 1;
inline constexpr unsigned kVerticalScrollBar = 2;
inline constexpr unsigned kDisabled = 4;

// FormDesc is the form's own row of its layout.
struct FormDesc {
  std::string_view Caption;
  int ClientWidth, ClientHeight;
  BorderStyle Border;
  Position Placement;
  std::string_view Color;
  FontDesc Font;
  std::string_view OnCreate, OnDestroy;
};

// TForm is a top-level window. Derived forms build their controls from a layout table and bind
// its handler names to their methods.
class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  int ClientWidth = 0, ClientHeight = 0;
  BorderStyle Border = BorderStyle::Sizeable;
  Position Placement = Position::Designed;
  std::string Color;
  FontDesc Font;
  std::string IconPath;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  // Controls lists every control in the order the layout created it.
  const std::vector<TControl*>& Controls() const { return controls_; }
  TControl* FindControl(std::string_view name) const;

  // Handle is the window's handle, made on first request.
  HWND Handle();
  bool AcceptsDroppedFiles() const { return accepts_drops_; }
  void SetAcceptsDroppedFiles(bool accept) { accepts_drops_ = accept; }

  // Dispatch delivers a message record; a form handles none itself.
  virtual void Dispatch(void* message);
  // DispatchFromPeer is Dispatch for messages coming from the peer; it lets no exception out.
  void DispatchFromPeer(void* message);

  // DoCreate and DoDestroy raise OnCreate and OnDestroy; the application calls them.
  void DoCreate();
  void DoDestroy();

  // FormOf is the form whose handle is handle, or null.
  static TForm* FormOf(HWND handle);

 protected:
  using Binder = std::function<TNotifyEvent(std::string_view handler)>;
  // Build creates the form's controls from its layout, in table order, and binds the handlers
  // named there through bind.
  void Build(const FormDesc& form, const ControlDesc* controls, std::size_t count,
             const Binder& bind);

 private:
  std::vector<TControl*> controls_;
  HWND handle_ = 0;
  bool accepts_drops_ = false;
};

// Backend puts forms on screen and answers dialogs and message boxes. The Qt module is the real
// one; tests install a scripted one.
class Backend {
 public:
  virtual ~Backend() = default;
  // Run shows the main form and runs the message loop until it is closed.
  virtual void Run(TForm& mainForm) = 0;
  // ExecuteDialog shows an open (save false) or save dialog; false when the user cancels.
  virtual bool ExecuteDialog(TCommonDialog& dialog, bool save) = 0;
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  virtual void BringToFront() = 0;
};

// Guarded runs action and shows any exception it throws with the application's exception
// display instead of letting it out.
void Guarded(const std::function<void()>& action);

// BackendUnavailable says why nothing can be shown (no display, the Qt module missing).
class BackendUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SetBackend installs backend for everything shown from now on (tests use it).
void SetBackend(std::unique_ptr<Backend> backend);
// CurrentBackend is the installed backend, loading the Qt module on first use; it throws
// BackendUnavailable when that cannot be done.
Backend& CurrentBackend();
// BackendLoaded tells whether a backend has been installed or loaded, without loading one.
bool BackendLoaded();

// TApplication is the application object: it creates the forms, runs the loop, shows
// exceptions and message boxes.
class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  void Initialize(int argc, char** argv);

  // CreateForm makes a form owned by the application, stores it in reference, and runs its
  // create event; an exception from that event is shown and creation goes on. The first form
  // created is the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto* form = new Form(this);
    reference = form;
    forms_.push_back(form);
    if (MainForm == nullptr) MainForm = form;
    CreateHandlerRun(*form);
  }

  void Run();
  void ShowException(const std::exception& error);
  int MessageBox(const std::string& text, const std::string& caption, int flags);
  void BringToFront();
  // DestroyForms destroys every form, raising each one's destroy event.
  void DestroyForms();

  TForm* MainForm = nullptr;

 private:
  void CreateHandlerRun(TForm& form);
  std::vector<TForm*> forms_;
};

extern TApplication* Application;

// ParamCount and ParamStr give the command line's argument words; ParamStr(0) is the program.
// A number past the last word gives the empty word.
int ParamCount();
std::string ParamStr(int index);

// FileExists tells whether name names an existing file that is not a directory.
bool FileExists(const std::string& name);

// The shell's dropped-files calls. A drop handle holds the dropped names in order.
void DragAcceptFiles(HWND window, bool accept);
// DragQueryFileA: with index 0xFFFFFFFF the number of names; with a null buffer the length of
// name index; otherwise copies at most size - 1 bytes of it and a zero byte, returning how many
// bytes it copied.
unsigned DragQueryFileA(HDROP drop, unsigned index, char* buffer, unsigned size);
void DragFinish(HDROP drop);
// NewDropHandle makes a drop handle holding names; the form's drop handler releases it.
HDROP NewDropHandle(std::vector<std::string> names);
// LiveDropHandles counts the handles not yet released.
int LiveDropHandles();

}  // namespace platform
