/*
 * Reads and writes column layouts kept in a small INI dialect: text is parsed into sections of raw
 * lines and written back from them. Each layout line is field=width,visible,marker,sortIndex, and
 * the order of the lines is the column order. storeLayout rewrites the whole text from the parsed
 * sections, so blank lines, ';' comments and lines before the first section are dropped on every
 * store.
 */
#include "layouts.h"

#include <QHash>

namespace warehouse {

namespace {

struct Section
{
    QString name;
    QStringList lines;
};

// Each line is trimmed, which also removes a trailing '\r'. Blank and ';' lines are skipped,
// "[name]" opens a section with its name taken as it stands between the brackets, and lines before
// any section are ignored. Sections with the same name stay separate entries.
QList<Section> parse(const QString &ini)
{
    QList<Section> sections;
    const QStringList lines = ini.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        if (!sections.isEmpty())
            sections.last().lines << line;
    }
    return sections;
}

// Each section's header is written, then its lines, each ending with '\n'; no sections give empty
// text.
QString write(const QList<Section> &sections)
{
    QString out;
    for (const Section &s : sections) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const QString &line : s.lines)
            out += line + u'\n';
    }
    return out;
}

// Any marker other than Down or Up is written as "none".
QString markerText(qv::SortMarker m)
{
    switch (m) {
    case qv::SortMarker::Down:
        return QStringLiteral("down");
    case qv::SortMarker::Up:
        return QStringLiteral("up");
    default:
        return QStringLiteral("none");
    }
}

// Unknown text, including an empty one, reads as no marker.
qv::SortMarker markerOf(const QString &text)
{
    if (text == QLatin1String("down"))
        return qv::SortMarker::Down;
    if (text == QLatin1String("up"))
        return qv::SortMarker::Up;
    return qv::SortMarker::None;
}

} // namespace

QStringList layoutSections(const QString &ini)
{
    QStringList names;
    for (const Section &s : parse(ini))
        names << s.name;
    return names;
}

bool hasLayoutIgnoringCase(const QString &ini, const QString &name)
{
    for (const Section &s : parse(ini))
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Section names are compared case-sensitively, and every section with that name is replaced by the
// same layout; with none, the layout is added at the end. Example: column containerN, width 80,
// visible, marker Up, sort index 1 gives the line containerN=80,1,up,1.
QString storeLayout(const QString &ini, const QString &section, const qv::GridColumns &columns)
{
    QList<Section> sections = parse(ini);
    Section layout{section, {}};
    // field=width,visible,marker,sortIndex; the line order is the column order
    for (const qv::GridColumn &c : columns)
        layout.lines << c.fieldName + u'=' + QString::number(c.width) + u',' + (c.visible ? u'1' : u'0') + u','
                            + markerText(c.sortMarker) + u',' + QString::number(c.sortIndex);
    bool replaced = false;
    for (Section &s : sections)
        if (s.name == section) {
            s = layout;
            replaced = true;
        }
    if (!replaced)
        sections << layout;
    return write(sections);
}

// Only the first section with exactly that name is used. Each line matches the first unused column
// of its field, so a repeated line goes to the next column of that name or is dropped. Example: a
// section with the single line b=50,0 over columns a,b,c gives b (width 50, hidden), then a, then
// c.
bool restoreLayout(const QString &ini, const QString &section, qv::GridColumns &columns)
{
    for (const Section &s : parse(ini)) {
        if (s.name != section)
            continue;
        qv::GridColumns ordered;
        QList<bool> used(columns.size(), false);
        for (const QString &line : s.lines) {
            const int eq = line.indexOf(u'=');
            // Lines with no '=' or with '=' first name no field and are skipped.
            if (eq <= 0)
                continue;
            const QString field = line.left(eq);
            const QStringList parts = line.mid(eq + 1).split(u',');
            for (int i = 0; i < columns.size(); ++i) {
                if (used[i] || columns[i].fieldName != field)
                    continue;
                qv::GridColumn c = columns[i];
                bool ok = false;
                const int width = parts.value(0).toInt(&ok);
                // A width that is missing, not numeric, zero or negative keeps the column's own
                // width.
                if (ok && width > 0)
                    c.width = width;
                if (parts.size() > 1)
                    c.visible = parts[1] != QLatin1String("0");
                if (parts.size() > 2)
                    c.sortMarker = markerOf(parts[2]);
                // A sort index that is not numeric becomes 0.
                if (parts.size() > 3)
                    c.sortIndex = parts[3].toInt();
                ordered << c;
                used[i] = true;
                break;
            }
        }
        // Columns the section does not name follow in their previous relative order, so an empty
        // section still returns true with the order unchanged.
        for (int i = 0; i < columns.size(); ++i)
            if (!used[i])
                ordered << columns[i];
        columns = ordered;
        return true;
    }
    return false;
}

} // namespace warehouse
