/*
 * Checks how error codes become text for the user, and what a FileError carries. The text
 * functions are fed literal codes from the generic and the system category, since the same number
 * can mean different things in the two on Windows. The last test builds an error by hand and
 * derives a second one with another role from it.
 */
#include "platform/FileError.h"

#include "TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

#if !QUILLOMAT_POSIX_FAULTS
#include <windows.h>
#endif

using namespace quillomat;

namespace {

struct TextCase
{
    std::string_view in;
    std::string out;
};

// The table settles more than letters and digits: after "?", "/", "_", "~" and the last byte of a
// UTF-8 "é" a stop is added too. A final ".", blank, "-" or ")" gets none, and empty text stays
// empty.
TEST(FileError, WithFullStopAddsOneAfterLettersAndDigitsOnly)
{
    for (const TextCase& c :
         {TextCase{"File access denied", "File access denied."}, TextCase{"I/O error 32", "I/O error 32."},
          TextCase{"Done.", "Done."}, TextCase{"What?", "What?."}, TextCase{"Ends with a blank ", "Ends with a blank "},
          TextCase{"dash-", "dash-"}, TextCase{"slash/", "slash/."}, TextCase{"x)", "x)"},
          TextCase{"under_", "under_."}, TextCase{"tilde~", "tilde~."}, TextCase{"caf\xC3\xA9", "caf\xC3\xA9."},
          TextCase{"", ""}}) {
        EXPECT_EQ(withFullStop(c.in), c.out) << c.in;
    }
}

TEST(FileError, FileAccessErrorTextMapsRefusalAndNumbersTheRest)
{
    struct Case
    {
        int error;
        const char* text;
    };
    // EACCES and EPERM share one wording; the others show the plain number, so EIO, which is 5,
    // reads "I/O error 5".
    for (const Case& c :
         {Case{EACCES, "File access denied"}, Case{EPERM, "File access denied"}, Case{EIO, "I/O error 5"},
          Case{EISDIR, "I/O error 21"}, Case{ENXIO, "I/O error 6"}, Case{EBUSY, "I/O error 16"}}) {
        EXPECT_EQ(fileAccessErrorText({c.error, std::generic_category()}), c.text) << c.error;
#if QUILLOMAT_POSIX_FAULTS
        // On POSIX both categories hold errno values, so the text must be the same. On Windows the
        // system category holds Win32 codes, which have their own table below.
        EXPECT_EQ(fileAccessErrorText({c.error, std::system_category()}), c.text) << c.error;
#endif
    }
#if QUILLOMAT_POSIX_FAULTS
    // Kept out of the shared table because the number of ELOOP depends on the platform.
    EXPECT_EQ(fileAccessErrorText({ELOOP, std::generic_category()}), "I/O error 40");
    EXPECT_EQ(fileAccessErrorText({ELOOP, std::system_category()}), "I/O error 40");
#else
    // The system's own codes: a refused access, a file held open by another program, a
    // locked part of a file, a missing file.
    for (const Case& c :
         {Case{ERROR_ACCESS_DENIED, "File access denied"}, Case{ERROR_SHARING_VIOLATION, "I/O error 32"},
          Case{ERROR_LOCK_VIOLATION, "I/O error 33"}, Case{ERROR_FILE_NOT_FOUND, "I/O error 2"}}) {
        EXPECT_EQ(fileAccessErrorText({c.error, std::system_category()}), c.text) << c.error;
    }
#endif
}

TEST(FileError, SystemErrorTextHasNoTrailingStopOrBlanks)
{
    EXPECT_EQ(systemErrorText({ENOENT, std::generic_category()}), "No such file or directory");
    EXPECT_EQ(systemErrorText({ENOSPC, std::generic_category()}), "No space left on device");
    EXPECT_EQ(systemErrorText({EACCES, std::generic_category()}), "Permission denied");
    // Walks codes 1 to 133; a number without a name of its own must still give some text.
    for (int error = 1; error < 134; ++error) {
        const std::string text = systemErrorText({error, std::generic_category()});
        // Ends the test on empty text, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty()) << error;
        // Plain char may be signed, and a byte of 0x80 or more would then be negative and fail the
        // comparison with a blank.
        const unsigned char last = static_cast<unsigned char>(text.back());
        EXPECT_TRUE(last > ' ' && last != '.') << error << ": " << text;
        for (const char c : text)
            EXPECT_GE(static_cast<unsigned char>(c), ' ') << error << ": " << text;
    }
}

TEST(FileError, CarriesKindPathCodeAndRole)
{
    const FileError error(FileError::Kind::NotWritable, "dir/p.prj", {EROFS, std::generic_category()});
    EXPECT_EQ(error.kind(), FileError::Kind::NotWritable);
    EXPECT_EQ(error.path(), "dir/p.prj");
    // Compares the generic code with a portable condition, so the test needs no errno number.
    EXPECT_EQ(error.code(), std::errc::read_only_file_system);
    EXPECT_EQ(error.role(), FileError::Role::File);

    // as() returns a new error that differs in its role alone; kind, path and code are compared
    // with the source to show that they are carried over.
    const FileError letter = error.as(FileError::Role::Letter);
    EXPECT_EQ(letter.role(), FileError::Role::Letter);
    EXPECT_EQ(letter.kind(), error.kind());
    EXPECT_EQ(letter.path(), error.path());
    EXPECT_EQ(letter.code(), error.code());
}

} // namespace
