#pragma once

#include "labels/LabelTemplate.h"

#include <QList>
#include <QString>

#include <optional>

namespace rolvek {

// The label printer's document: a template opened from its file, its text objects and bar codes filled
// in, and the label printed. Releasing the object closes the template.
class LabelDocument
{
public:
    // Opens a template file; false when it is missing, unreadable or no template (the reason is logged).
    bool Open(const QString& path);
    // The index of the text object of that name, -1 when the template has none.
    short GetTextIndex(const QString& name) const;
    // An index that names no text object is passed over.
    void SetText(short index, const QString& text);
    // The ZIP digits of a bar code object: five or nine digits print as POSTNET with its check digit,
    // anything else prints no bars.
    void SetBarcodeData(short index, const QString& digits);
    // Prints the label on the program's printer, on a page of the label's size: the number of copies in
    // the text, below 1 counting as one. The options are those of a plain print (0). RtError on a
    // printer failure, or when no template is open.
    void DoPrint(short options, const QString& copies);

    // What the template holds now.
    const std::optional<LabelTemplate>& labelTemplate() const { return m_template; }
    QString text(short index) const { return m_texts.value(index); }
    QString barcodeData(short index) const { return m_barcodes.value(index); }

private:
    void drawLabel() const;

    std::optional<LabelTemplate> m_template;
    QList<QString> m_texts;
    QList<QString> m_barcodes;
};

} // namespace rolvek
