/*
 * Builds the main form from tables and owns the buffer that holds the latest result. The
 * constructor hands kForm and kLayout to Build, which gets its handlers by name through kHandlers,
 * and then looks up each control to fill the form's pointers. Dropped files arrive through
 * Dispatch, which picks out that one message and leaves the rest to TForm. StoreResult and
 * ReleaseResult manage ResultData, which the commands and the batch mode share.
 */
#include <cstring>
#include <map>
#include <string_view>

#include "Main.h"

using namespace platform;

TForm1* Form1 = nullptr;

namespace {

const FormDesc kForm = {
    "ZELVAR v1.01a",
    296,
    327,
    BorderStyle::Single,
    Position::ScreenCenter,
    "clBtnFace",
    FontDesc{
        "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
        -12, "SHIFTJIS_CHARSET"},  // "ＭＳ Ｐゴシック" in UTF-8
    "FormCreate",
    "FormDestroy",
};

// The controls in the order the form creates them; positions inside a group box are relative
// to it.
// clang-format off
const ControlDesc kLayout[] = {
    // name      kind                  parent       left top  w    h   caption       tab settings                          click
    {"Label1",    ControlKind::Label,    "",          8,   8,   58,  12, "source text",      -1, 0,                                ""},
    {"Label2",    ControlKind::Label,    "",          8,   152, 85,  12, "transformed text", -1, 0,                                ""},
    {"GroupBox1", ControlKind::GroupBox, "",          32,  280, 121, 41, "BASE64",           6,  0,                                ""},
    {"Button3",   ControlKind::Button,   "GroupBox1", 8,   16,  49,  20, "encode",           0,  0,                                "Button3Click"},
    {"Button4",   ControlKind::Button,   "GroupBox1", 64,  16,  49,  20, "decode",           1,  0,                                "Button4Click"},
    {"Memo1",     ControlKind::Memo,     "",          8,   24,  281, 97, "",                 0,  kVerticalScrollBar,               ""},
    {"Memo2",     ControlKind::Memo,     "",          8,   168, 281, 97, "",                 4,  kReadOnly | kVerticalScrollBar,   ""},
    {"CheckBox1", ControlKind::CheckBox, "",          8,   128, 41,  17, "file",             1,  0,                                "CheckBox1Click"},
    {"Edit1",     ControlKind::Edit,     "",          64,  128, 169, 20, "",                 2,  kDisabled,                        ""},
    {"Button1",   ControlKind::Button,   "",          240, 128, 51,  20, "browse",           3,  0,                                "Button1Click"},
    {"Button2",   ControlKind::Button,   "",          240, 272, 51,  20, "save",             5,  0,                                "Button2Click"},
    {"GroupBox3", ControlKind::GroupBox, "",          160, 280, 65,  41, "MD5",              7,  0,                                ""},
    {"Button7",   ControlKind::Button,   "GroupBox3", 8,   16,  49,  20, "calc",             0,  0,                                "Button7Click"},
};
// clang-format on

// The handlers the layout may name, as the form designer binds them: by name.
const std::map<std::string_view, void (TForm1::*)(TObject*)> kHandlers = {
    {"Button1Click", &TForm1::Button1Click},     {"Button3Click", &TForm1::Button3Click},
    {"Button7Click", &TForm1::Button7Click},     {"Button4Click", &TForm1::Button4Click},
    {"CheckBox1Click", &TForm1::CheckBox1Click}, {"Button2Click", &TForm1::Button2Click},
    {"FormCreate", &TForm1::FormCreate},         {"FormDestroy", &TForm1::FormDestroy},
};

// The cast is unchecked, so the class asked for must match the control's kind in kLayout.
template <class Control>
Control* Find(TForm& form, std::string_view name) {
  return static_cast<Control*>(form.FindControl(name));
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  // Build turns handler names into callbacks through this function. A name absent from kHandlers
  // throws, so a misspelt one stops the construction instead of leaving a dead button; a new
  // handler needs an entry there as well as in the layout.
  Build(kForm, kLayout, std::size(kLayout), [this](std::string_view handler) -> TNotifyEvent {
    auto found = kHandlers.find(handler);
    if (found == kHandlers.end()) throw Exception("no handler " + std::string(handler));
    auto method = found->second;
    // The callback keeps the form's address, so it must not be called after the form is gone.
    return [this, method](TObject* sender) { (this->*method)(sender); };
  });
  // The lookups have to follow Build, which creates the controls. The names must be those in
  // kLayout.
  GroupBox1 = Find<TGroupBox>(*this, "GroupBox1");
  Label1 = Find<TLabel>(*this, "Label1");
  Label2 = Find<TLabel>(*this, "Label2");
  Memo1 = Find<TMemo>(*this, "Memo1");
  Memo2 = Find<TMemo>(*this, "Memo2");
  CheckBox1 = Find<TCheckBox>(*this, "CheckBox1");
  Edit1 = Find<TEdit>(*this, "Edit1");
  Button1 = Find<TButton>(*this, "Button1");
  Button2 = Find<TButton>(*this, "Button2");
  Button3 = Find<TButton>(*this, "Button3");
  Button4 = Find<TButton>(*this, "Button4");
  GroupBox3 = Find<TGroupBox>(*this, "GroupBox3");
  Button7 = Find<TButton>(*this, "Button7");

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Name = "OpenDialog1";
  OpenDialog1->Title = "source text";
  OpenDialog1->Filter = "All files(*.*)|*.*";
  OpenDialog1->DefaultExt = "txt";
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->Name = "SaveDialog1";
  SaveDialog1->Title = "transformed text";
  SaveDialog1->Filter = "All files(*.*)|*.*";
  SaveDialog1->DefaultExt = "txt";

  // ResultReady stays false until a command succeeds, which keeps the save button from doing
  // anything before then.
  ResultReady = false;
  ResultData = nullptr;
  ResultLength = 0;
  // Windows sends WM_DROPFILES only to a window registered this way.
  DragAcceptFiles(Handle(), true);
}

TForm1::~TForm1() = default;

// The message comes untyped, so its number is copied from the first 4 bytes before the pointer is
// cast to the drop message's type.
void TForm1::Dispatch(void* Message) {
  std::uint32_t number;
  std::memcpy(&number, Message, sizeof number);
  if (number == WM_DROPFILES) {
    WMDropFiles(*static_cast<TWMDropFiles*>(Message));
  } else {
    TForm::Dispatch(Message);
  }
}

// The defaulted destructor does not free ResultData, so it is done here.
void TForm1::FormDestroy(TObject* /*Sender*/) {
  ReleaseResult();
}

// Clearing the pointer makes a second call harmless and lets callers test for a result.
// ResultLength keeps its old value, so it means nothing while ResultData is null.
void TForm1::ReleaseResult() {
  delete[] ResultData;
  ResultData = nullptr;
}

// Replaces the result with a new buffer of capacity bytes and copies length bytes into it.
// Capacity must be at least length, and data must not point into the old result, which is freed
// first. Decoding passes null and 0 to get only the space, then fills it and sets ResultLength
// itself; text passes its size plus 1 to leave room for a closing zero.
void TForm1::StoreResult(const char* data, std::int64_t length, std::int64_t capacity) {
  ReleaseResult();
  // If this allocation throws, ResultData is already null and not left pointing at freed memory.
  ResultData = new unsigned char[static_cast<std::size_t>(capacity)];
  if (length > 0) std::memcpy(ResultData, data, static_cast<std::size_t>(length));
  ResultLength = length;
}
