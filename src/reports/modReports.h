#pragma once

#include <QDate>
#include <QString>

namespace rolvek {

class ActiveReport;

// The current user's level. The program has no log-on that could raise it, so it is a constant and
// every report of level 0 is listed.
constexpr short CurrentUserLevel = 0;

namespace ReportOutput {
constexpr short View = 2;
constexpr short Print = 3;
constexpr short Pdf = 4;
constexpr short Text = 5;
} // namespace ReportOutput
// What the report window hands the runner with a report: the output and the report period.
struct ReportChoice
{
    short output = ReportOutput::View;
    QDate start;
    QDate end;
};

// Asks for the PDF file in the shared file box (in the program folder, named after the executable;
// an existing file is replaced only when the user says so) and writes the report there. Cancel
// writes nothing; a failed export says why, leaves no file behind and the program goes on.
void CreatePDFFile(ActiveReport& report);

// Asks for the text file in the shared file box (the executable's name in capitals with ".TXT", in the
// user's documents folder; an existing file is replaced only when the user says so) and writes the
// report there as text. Cancel writes nothing; a failed write says why and leaves no file behind.
void CreateTextFile(ActiveReport& report);
// The file that box proposes.
QString reportTextFileName();

} // namespace rolvek
