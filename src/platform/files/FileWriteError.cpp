/*
 * Turns a failed SafeFile write into an RtError with a number and a readable text, and recognises
 * such errors again by number.
 */
#include "platform/files/FileWriteError.h"

#include "platform/files/SafeFile.h"

namespace rolvek {

namespace {

constexpr int DiskFull = 61;
constexpr int PathFileAccessError = 75;

// The device's own words where it has them, else what kind of failure it was.
QString failureText(const SafeFile& file)
{
    const QString text = file.errorString();
    // Qt gives "Unknown error" for a device on which no error text was set, so it counts as no
    // text.
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return "There is no room left on the device";
    case QFileDevice::OpenError:
        return "The file could not be created";
    case QFileDevice::PermissionsError:
        return "Permission denied";
    default:
        return "The file could not be written in full";
    }
}

} // namespace

RtError fileWriteError(const SafeFile& file, const QString& fileName)
{
    // The number comes from the error kind alone, whichever wording failureText finds.
    const int number = file.error() == QFileDevice::ResourceError ? DiskFull : PathFileAccessError;
    return RtError(number, fileName + ": " + failureText(file));
}

bool isFileWriteError(const RtError& error)
{
    // Only the number is compared, so an error 61 or 75 raised elsewhere counts as well.
    return error.number == DiskFull || error.number == PathFileAccessError;
}

} // namespace rolvek
