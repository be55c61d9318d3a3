#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace rolvek {

struct ReportDrawItem;
struct ReportPage;

// Writes laid-out pages (the reports', the envelopes' and the labels') as a PDF file, each page as soon
// as it is handed over: texts in their fonts (embedded, cut down to the glyphs used, with their
// Unicode text so the words can be found and copied), each laid out whole in the bidi order of its
// characters, rules, boxes and pictures. One compressor serves every stream. A text of the
// font's own glyphs, one a character, is written from the glyphs each font finds once for those
// characters; any other text is measured once per font, however often it is repeated. Only the page
// list and the fonts' glyphs stay until the end.
class ReportPdfWriter
{
public:
    ReportPdfWriter(QIODevice& out, const QSizeF& paperTwips, const QString& title);
    ~ReportPdfWriter();
    ReportPdfWriter(const ReportPdfWriter&) = delete;
    ReportPdfWriter& operator=(const ReportPdfWriter&) = delete;

    void addPage(const ReportPage& page);
    // Writes the fonts, the page list and the file's tables, with the page count for the page-count
    // texts that were handed over empty. False when the device failed on the way.
    bool finish(const QString& pageCount = {});

    // How wide a text is in a font, in twips, as this writer prints it.
    static double textWidthTwips(const QFont& font, const QString& text);
    // How wide each character of a text is, in twips, one entry a UTF-16 unit (the second half of a
    // surrogate pair counts nothing).
    static std::vector<double> characterWidthsTwips(const QFont& font, const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace rolvek
