#include "PdfReadBack.h"

#include <poppler-qt6.h>

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace rolvek::test {

namespace {

constexpr int ToolTimeoutMs = 120000;

QString unescapeXml(QString text)
{
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    return text.replace("&amp;", "&");
}

} // namespace

QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    // The reading tools are not ours: a test's preloaded libraries (fault shims, sanitizer runtime)
    // stay out of them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_PRELOAD");
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForFinished(ToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

QList<PdfWord> pdfWords(const QString& pdf)
{
    static const QRegularExpression pageTag("<page ");
    static const QRegularExpression wordTag(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">(.*)</word>)re");
    QList<PdfWord> words;
    int page = 0;
    const QString html = QString::fromUtf8(runTool("pdftotext", {"-bbox", pdf, "-"}));
    for (const QString& line : html.split('\n')) {
        if (line.contains(pageTag))
            ++page;
        const QRegularExpressionMatch m = wordTag.match(line);
        if (!m.hasMatch())
            continue;
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, unescapeXml(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return words;
}

QStringList popplerComplaints(const QByteArray& pdf)
{
    QStringList complaints;
    Poppler::setDebugErrorFunction(
        [](const QString& message, const QVariant& list) {
            static_cast<QStringList*>(list.value<void*>())->append(message);
        },
        QVariant::fromValue(static_cast<void*>(&complaints)));
    {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        if (!document || document->isLocked())
            complaints.append("poppler cannot open the file");
        for (int p = 0; document && p < document->numPages(); ++p)
            document->page(p)->text({});
    }
    // Back to poppler's own, which prints them.
    Poppler::setDebugErrorFunction([](const QString& message, const QVariant&) { qWarning("%s", qPrintable(message)); },
                                   {});
    return complaints;
}

QByteArray inflated(const QByteArray& packed)
{
    for (qsizetype room = 1024 * 1024;; room *= 4) {
        QByteArray out(room, '\0');
        uLongf size = uLongf(out.size());
        const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                      reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
        if (result == Z_OK) {
            out.resize(qsizetype(size));
            return out;
        }
        if (result != Z_BUF_ERROR)
            return {};
    }
}

QString pdfText(const QString& pdf)
{
    return QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}));
}

int pdfPageCount(const QString& pdf)
{
    static const QRegularExpression pages(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(runTool("pdfinfo", {pdf})));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QSizeF pdfPageSize(const QString& pdf, int page)
{
    static const QRegularExpression size(R"(size:\s+([\d.]+) x ([\d.]+) pts)");
    const QString n = QString::number(page);
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(runTool("pdfinfo", {"-f", n, "-l", n, pdf})));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QImage pdfPageImage(const QString& pdf, int dpi, int page)
{
    QTemporaryDir dir;
    const QString n = QString::number(page);
    const QString prefix = dir.filePath("page");
    runTool("pdftoppm", {"-r", QString::number(dpi), "-f", n, "-l", n, "-gray", "-singlefile", pdf, prefix});
    // A letter page at 600 dpi is beyond the toolkit's default limit for one image.
    QImageReader::setAllocationLimit(1024);
    return QImage(prefix + ".pgm").convertToFormat(QImage::Format_Grayscale8);
}

QList<QRect> darkAreas(const QImage& source, int threshold)
{
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    const int w = image.width();
    const int h = image.height();
    std::vector<bool> seen(size_t(w) * size_t(h), false);
    const auto dark = [&](int x, int y) { return image.constScanLine(y)[x] < threshold; };
    QList<QRect> areas;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !dark(x, y))
                continue;
            QRect box(x, y, 1, 1);
            stack.push_back({x, y});
            seen[size_t(y) * w + x] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                        continue;
                    const size_t i = size_t(q.y()) * w + q.x();
                    if (!seen[i] && dark(q.x(), q.y())) {
                        seen[i] = true;
                        stack.push_back(q);
                    }
                }
            }
            areas.append(box);
        }
    }
    std::sort(areas.begin(), areas.end(),
              [](const QRect& a, const QRect& b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return areas;
}

QList<QRect> areasInside(const QList<QRect>& areas, const QRect& region)
{
    QList<QRect> inside;
    for (const QRect& a : areas)
        if (region.contains(a))
            inside.append(a);
    return inside;
}

QString barPattern(const QList<QRect>& bars)
{
    int tallest = 0;
    for (const QRect& b : bars)
        tallest = std::max(tallest, b.height());
    QString out;
    for (const QRect& b : bars)
        out += b.height() > tallest * 0.7 ? 'F' : 'h';
    return out;
}

QString decodePostnet(const QString& pattern)
{
    static const QStringList digits = {"FFhhh", "hhhFF", "hhFhF", "hhFFh", "hFhhF",
                                       "hFhFh", "hFFhh", "FhhhF", "FhhFh", "FhFhh"};
    if (pattern.size() < 7 || (pattern.size() - 2) % 5 != 0 || pattern.front() != 'F' || pattern.back() != 'F')
        return "?";
    QString out;
    for (qsizetype i = 1; i + 5 < pattern.size(); i += 5) {
        const int d = int(digits.indexOf(pattern.mid(i, 5)));
        out += d < 0 ? QChar('?') : QChar('0' + d);
    }
    return out;
}

} // namespace rolvek::test
