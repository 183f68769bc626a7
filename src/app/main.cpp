#include "Main.h"

#include <cstdio>

using namespace platform;

// The process entry: create the main form (with arguments, its create handler runs the batch
// mode and ends the process there) and run the window until it is closed.
int main(int argc, char** argv) {
  try {
    Application->Initialize(argc, argv);
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const BackendUnavailable& error) {
    std::fprintf(stderr, "zelvar: cannot show the window: %s\n", error.what());
    return 1;
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  Application->DestroyForms();
  return 0;
}
