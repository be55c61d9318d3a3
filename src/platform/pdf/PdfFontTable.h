#pragma once

#include "platform/pdf/PdfFontProgram.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace rolvek {

// The one table of the font programs the PDF writer and its measures use: each face the toolkit
// finds (for a report font or as the fallback for a character) is read once in the program's run,
// and the same program serves every size and every file written. A report font is looked up once:
// a control's texts share its font, which compares equal at once.
class PdfFontTable
{
public:
    // The run's table. It is kept to the end of the run: its fonts must not outlive the toolkit.
    static PdfFontTable& fonts();

    const PdfFontProgram& programOf(const QRawFont& face);
    const PdfFontProgram& programFor(const QFont& font);

private:
    PdfFontTable() = default;
    const PdfFontProgram& programOfLocked(const QRawFont& face);

    QMutex m_lock;
    QHash<QString, std::shared_ptr<const PdfFontProgram>> m_faces;
    std::vector<std::pair<QFont, const PdfFontProgram*>> m_fonts;
};

} // namespace rolvek
