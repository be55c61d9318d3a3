#pragma once

#include <QString>

#include <exception>

namespace rolvek {

// A run-time error as the program handles it: a number the handlers test for, and its text.
struct RtError : std::exception
{
    int number = 0;
    QString description;
    // The file or database server the failure met, for the user's words (failureMessage); empty
    // where the layer that raised it knows none.
    QString source;
    bool sourceIsServer = false;

    RtError(int n, QString text = {}) : number(n), description(text.isEmpty() ? standardErrorText(n) : std::move(text))
    {
    }
    const char* what() const noexcept override { return "rolvek::RtError"; }

    // The standard message text of a run-time error number ("Invalid use of Null" for 94).
    static QString standardErrorText(int number);
};

// Error numbers the procedures handle in place.
namespace Err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int BadFileName = 52;
constexpr int PathNotFound = 76;
constexpr int PermissionDenied = 70;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPropertyValue = 380;
constexpr int ObjectRequired = 424;
constexpr int PropertyNotSupported = 438;
constexpr int NotAnArray = 343;
constexpr int PrinterError = 482;
constexpr int CancelSelected = 32755;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int NotValidPassword = 3031;
constexpr int TableNotFound = 3078;
constexpr int UnrecognizedDatabaseFormat = 3343;
constexpr int CouldNotFindFile = 3024;
constexpr int FileInUse = 3045;
constexpr int ColumnNotFound = 3061;
constexpr int ItemNotFound = 3265;
constexpr int ObjectClosed = 3704;
} // namespace Err

} // namespace rolvek
