#include <cstring>

#include "Base64.h"
#include "FileWords.h"
#include "Main.h"
#include "Md5.h"
#include "Output.h"

using namespace platform;

namespace {

// Source is what a command works on: the file named in Edit1 when CheckBox1 is checked and the
// name is an existing file that is not a directory, else the text of Memo1, and nothing at all
// when that is empty.
struct Source {
  enum Kind { None, File, Text } kind;
  std::string value;  // the file name or the text
};

Source ChooseSource(const TForm1& form) {
  if (form.CheckBox1->Checked() && FileExists(form.Edit1->Text())) {
    return {Source::File, form.Edit1->Text()};
  }
  if (form.Memo1->Text().empty()) return {Source::None, {}};
  return {Source::Text, form.Memo1->Text()};
}

std::string Reason(const std::string& name, const std::string& why) {
  return name + ": " + why;
}

}  // namespace

void TForm1::ShowError(const std::string& text) {
  Application->MessageBox(text, "error", 0);
}

void TForm1::CheckBox1Click(TObject* /*Sender*/) {
  Edit1->SetEnabled(CheckBox1->Checked());
}

void TForm1::Button1Click(TObject* /*Sender*/) {
  if (!OpenDialog1->Execute()) return;
  Edit1->SetText(OpenDialog1->FileName);
  Edit1->SetEnabled(true);
  CheckBox1->SetChecked(true);
}

void TForm1::CaptureOutputText() {
  const std::string& text = Memo2->Text();
  StoreResult(text.data(), static_cast<std::int64_t>(text.size()),
              static_cast<std::int64_t>(text.size()) + 1);
  ResultData[text.size()] = 0;
}

void TForm1::TextCommand(std::string (*ofFile)(const std::string&, std::error_code*),
                         std::string (*ofText)(const std::string&)) {
  Source source = ChooseSource(*this);
  if (source.kind == Source::None) return;
  std::string output;
  if (source.kind == Source::File) {
    std::error_code error;
    output = ofFile(source.value, &error);
    if (error) return ShowError(Reason(source.value, error.message()));
  } else {
    output = ofText(source.value);
  }
  Memo2->SetText(std::move(output));
  CaptureOutputText();
  ResultReady = true;
}

void TForm1::Button7Click(TObject* /*Sender*/) {
  TextCommand(
      [](const std::string& name, std::error_code* error) { return Md5OfFile(name, error); },
      Md5OfText);
}

void TForm1::Button3Click(TObject* /*Sender*/) {
  // Files are always read as the bytes they hold.
  TextCommand([](const std::string& name,
                 std::error_code* error) { return Base64EncodeFile(name, true, error); },
              Base64EncodeText);
}

void TForm1::Button4Click(TObject* /*Sender*/) {
  Source source = ChooseSource(*this);
  if (source.kind == Source::None) return;
  std::string input;
  if (source.kind == Source::File) {
    std::error_code error;
    input = ReadFileWords(source.value, error);
    if (error) return ShowError(Reason(source.value, error.message()));
  } else {
    input = std::move(source.value);
  }
  if (Base64CharacterCount(input.data(), input.size()) % 4 != 0) {
    return ShowError(source.kind == Source::File ? Reason(Edit1->Text(), kNotBase64)
                                                 : std::string("the text is ") + kNotBase64);
  }
  std::size_t size = Base64Decode(nullptr, input.size(), nullptr);
  StoreResult(nullptr, 0, static_cast<std::int64_t>(size));
  ResultLength = static_cast<std::int64_t>(Base64Decode(input.data(), input.size(), ResultData));
  const char* bytes = reinterpret_cast<const char*>(ResultData);
  Memo2->SetText(std::string(bytes, ::strnlen(bytes, static_cast<std::size_t>(ResultLength))));
  ResultReady = true;
}

void TForm1::Button2Click(TObject* /*Sender*/) {
  if (!ResultReady || ResultData == nullptr) return;
  if (!SaveDialog1->Execute()) return;
  const std::string& name = SaveDialog1->FileName;
  std::error_code error;
  std::unique_ptr<batch::Sink> file = batch::OutputFile(name, error);
  if (!error && !(file->Write(reinterpret_cast<const char*>(ResultData),
                              static_cast<std::size_t>(ResultLength)) &&
                  file->Commit())) {
    error = file->Error();
  }
  // A failed save keeps the result, so that it can be saved elsewhere.
  if (error) return ShowError(Reason(name, error.message()));
  ResultReady = false;
  ReleaseResult();
}

void TForm1::WMDropFiles(TWMDropFiles& Message) {
  HDROP drop = Message.Drop;
  struct Release {
    HDROP drop;
    ~Release() { DragFinish(drop); }
  } release{drop};

  Application->BringToFront();
  unsigned count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 260);
  if (count > 1) {
    Application->MessageBox("only one file can be accepted.", "error", 0);
  } else if (count == 0) {
    Application->MessageBox("something is wrong.", "error", 0);
  } else {
    // The name is taken whole, however long: a cut name could name another file.
    unsigned length = DragQueryFileA(drop, 0, nullptr, 0);
    std::string name(length, '\0');
    name.resize(DragQueryFileA(drop, 0, name.data(), length + 1));
    if (FileExists(name)) {
      Edit1->SetText(name);
      Edit1->SetEnabled(true);
      CheckBox1->SetChecked(true);
    }
  }
}
