#pragma once

// Support.h gives a test the names of the test support unqualified: temporary folders and the
// files in them, fixed random bytes, running a program (as another user too), OpenSSL's answers,
// and the answers that tests in several folders expect. A test includes it instead of the
// headers it gathers and of a using line for each name.

#include "support/KnownAnswers.h"
#include "support/OpenSsl.h"
#include "support/Run.h"
#include "support/TempDir.h"

using testing_support::As;
using testing_support::EnsureUser;
using testing_support::EnsureUsers;
using testing_support::ForAnyUser;
using testing_support::IsBase64OfZeros;
using testing_support::IsRunning;
using testing_support::kDecodeRefusal;
using testing_support::kFileDecodeRefusal;
using testing_support::kMd5OfAbc;
using testing_support::kMd5OfEmpty;
using testing_support::Listing;
using testing_support::OpenSslDigestHex;
using testing_support::OpenSslMd5Hex;
using testing_support::OpenSslMime;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::Running;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::StartProgram;
using testing_support::Succeeds;
using testing_support::TempDir;
using testing_support::UserIds;
using testing_support::Users;
using testing_support::WaitForFileIn;
using testing_support::WaitForReadOf;
using testing_support::Who;
