/*
 * Implements the component tree behind the forms. Two relations run side by side: the owner
 * decides who deletes a component, while the parent only records which control it sits in. State
 * setters store the value and then tell the peer, if there is one, through Changed; input from the
 * peer comes back through ClickFromPeer and DispatchFromPeer, which wrap the handlers in Guarded
 * so that their exceptions are reported there. Build turns a table of descriptions into owned,
 * parented and bound controls.
 */
#include <algorithm>
#include <atomic>
#include <map>

#include "Platform.h"

namespace platform {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go in reverse order of creation; each one unhooks itself from us first.
  while (!owned_.empty()) {
    TComponent* child = owned_.back();
    owned_.pop_back();
    // Clearing the owner keeps the child's destructor from searching the list that this loop is
    // emptying.
    child->owner_ = nullptr;
    delete child;
  }
  // Reached with an owner only when the component is deleted on its own; leaving the list keeps
  // the owner from deleting it a second time.
  if (owner_ != nullptr) {
    auto& siblings = owner_->owned_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TControl::TControl(TComponent* owner, ControlKind kind) : TComponent(owner), kind_(kind) {}

void TControl::SetParent(TControl* parent) {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

void TControl::Changed() {
  if (peer_ != nullptr) peer_->StateChanged(*this);
}

void TControl::SetText(const std::string& text) {
  text_ = text;
  Changed();
}

void TControl::SetText(std::string&& text) {
  text_ = std::move(text);
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

void TControl::SetChecked(bool checked) {
  // Setting the state it already has stops here, so OnClick runs only on a real change, whether
  // that came from a click or from code.
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
  if (OnClick) OnClick(this);
}

void TControl::Click() {
  if (!enabled_) return;
  // SetChecked calls OnClick itself, so a check box must not reach the branch below as well, or
  // its handler would run twice.
  if (kind_ == ControlKind::CheckBox) {
    SetChecked(!checked_);
  } else if (OnClick) {
    OnClick(this);
  }
}

void TControl::ClickFromPeer() {
  Guarded([this] { Click(); });
}

void TForm::DispatchFromPeer(void* message) {
  Guarded([this, message] { Dispatch(message); });
}

namespace {
std::map<HWND, TForm*>& Handles() {
  static std::map<HWND, TForm*> handles;
  return handles;
}
}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner, ControlKind::Form) {}

TForm::~TForm() {
  // Without this, FormOf would go on returning a pointer to the destroyed form.
  if (handle_ != 0) Handles().erase(handle_);
}

TControl* TForm::FindControl(std::string_view name) const {
  for (TControl* control : controls_) {
    if (control->Name == name) return control;
  }
  return nullptr;
}

HWND TForm::Handle() {
  // Handles count up from 1, which leaves 0 to mean that the form has none yet; one is given out
  // at the first request and then kept.
  static HWND next = 0;
  if (handle_ == 0) {
    handle_ = ++next;
    Handles()[handle_] = this;
  }
  return handle_;
}

TForm* TForm::FormOf(HWND handle) {
  auto found = Handles().find(handle);
  return found == Handles().end() ? nullptr : found->second;
}

void TForm::Dispatch(void* /*message*/) {}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TForm::Build(const FormDesc& form, const ControlDesc* controls, std::size_t count,
                  const Binder& bind) {
  SetCaption(std::string(form.Caption));
  ClientWidth = form.ClientWidth;
  ClientHeight = form.ClientHeight;
  Border = form.Border;
  Placement = form.Placement;
  Color = form.Color;
  Font = form.Font;
  if (!form.OnCreate.empty()) OnCreate = bind(form.OnCreate);
  if (!form.OnDestroy.empty()) OnDestroy = bind(form.OnDestroy);

  for (std::size_t i = 0; i < count; ++i) {
    const ControlDesc& row = controls[i];
    TControl* control = nullptr;
    switch (row.Kind) {
      case ControlKind::Label:
        control = new TLabel(this);
        break;
      case ControlKind::GroupBox:
        control = new TGroupBox(this);
        break;
      case ControlKind::Memo:
        control = new TMemo(this);
        break;
      case ControlKind::Edit:
        control = new TEdit(this);
        break;
      case ControlKind::CheckBox:
        control = new TCheckBox(this);
        break;
      case ControlKind::Button:
        control = new TButton(this);
        break;
      case ControlKind::Form:
        throw Exception("a form cannot sit on a form: " + std::string(row.Name));
    }
    control->Name = std::string(row.Name);
    // The search covers only controls added by earlier rows, so a parent's row must come before
    // those of its children; an empty parent name means the form itself.
    TControl* parent = row.Parent.empty() ? this : FindControl(row.Parent);
    if (parent == nullptr) throw Exception("unknown parent " + std::string(row.Parent));
    control->SetParent(parent);
    control->Left = row.Left;
    control->Top = row.Top;
    control->Width = row.Width;
    control->Height = row.Height;
    control->SetCaption(std::string(row.Caption));
    control->TabOrder = row.TabOrder;
    control->ReadOnly = (row.Settings & kReadOnly) != 0;
    control->VerticalScrollBar = (row.Settings & kVerticalScrollBar) != 0;
    control->SetEnabled((row.Settings & kDisabled) == 0);
    // An empty handler name is not passed to bind, and the control's OnClick stays as it was.
    if (!row.OnClick.empty()) control->OnClick = bind(row.OnClick);
    controls_.push_back(control);
  }
}

}  // namespace platform
