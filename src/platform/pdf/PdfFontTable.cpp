/*
 * Keeps one font program for each face behind a lock, and returns references that stay good
 * because entries are never removed.
 */
#include "platform/pdf/PdfFontTable.h"

namespace rolvek {

PdfFontTable& PdfFontTable::fonts()
{
    static PdfFontTable& table = *new PdfFontTable;
    return table;
}

const PdfFontProgram& PdfFontTable::programOf(const QRawFont& face)
{
    const QMutexLocker locker(&m_lock);
    return programOfLocked(face);
}

const PdfFontProgram& PdfFontTable::programFor(const QFont& font)
{
    const QMutexLocker locker(&m_lock);
    for (const auto& [seen, program] : m_fonts)
        if (seen == font)
            return *program;
    // The face is the same at every size.
    QFont sized(font);
    sized.setPointSize(12);
    const PdfFontProgram& program = programOfLocked(QRawFont::fromFont(sized));
    // Fonts compare with their size, so one face at 10 and 14 points takes two entries here that
    // share one program.
    m_fonts.emplace_back(font, &program);
    return program;
}

const PdfFontProgram& PdfFontTable::programOfLocked(const QRawFont& face)
{
    const QString key = face.familyName() + '\n' + face.styleName() + '\n' + QString::number(face.weight()) + '\n' +
                        QString::number(int(face.style()));
    // A new key starts as a null pointer, filled below. The program lives on the heap, so a rehash
    // does not move it.
    std::shared_ptr<const PdfFontProgram>& program = m_faces[key];
    if (!program)
        program = std::make_shared<const PdfFontProgram>(face);
    return *program;
}

} // namespace rolvek
