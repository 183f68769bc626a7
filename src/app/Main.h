#pragma once

// The main form: its layout, the result buffer, the window's commands and the batch mode.

#include <cstdint>
#include <string>
#include <system_error>

#include "../platform/Platform.h"

using platform::TObject;

class TForm1 : public platform::TForm {
 public:
  platform::TGroupBox* GroupBox1;
  platform::TLabel* Label1;
  platform::TLabel* Label2;
  platform::TMemo* Memo1;
  platform::TMemo* Memo2;
  platform::TCheckBox* CheckBox1;
  platform::TEdit* Edit1;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TButton* Button3;
  platform::TButton* Button4;
  platform::TGroupBox* GroupBox3;
  platform::TButton* Button7;
  platform::TOpenDialog* OpenDialog1;
  platform::TSaveDialog* SaveDialog1;

  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);

 private:
  // The result buffer: the bytes of the last result. A text result is followed by one zero
  // byte that ResultLength does not count; a decoded result has none.
  bool ResultReady;
  unsigned char* ResultData;
  std::int64_t ResultLength;

  void CaptureOutputText();
  // TextCommand is the digest and encode commands: the source by the source rule, through
  // ofFile or ofText, shown in Memo2 and taken as the result.
  void TextCommand(std::string (*ofFile)(const std::string&, std::error_code*),
                   std::string (*ofText)(const std::string&));
  void WMDropFiles(platform::TWMDropFiles& Message);
  // StoreResult replaces the result buffer with length bytes at data, in a block of capacity
  // bytes (at least length); the caller adds the terminator of a text result.
  void StoreResult(const char* data, std::int64_t length, std::int64_t capacity);
  void ReleaseResult();
  // ShowError shows the message box of a failed command.
  void ShowError(const std::string& text);
  // RunBatch carries out the command line and returns the exit status.
  int RunBatch();

  friend struct TForm1Access;

 public:
  explicit TForm1(platform::TComponent* Owner);
  ~TForm1() override;
  void Dispatch(void* Message) override;
};

extern TForm1* Form1;
