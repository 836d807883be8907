/*
 * Computes the folder page's rules without touching widgets. These are the document commands a
 * status answer enables, the heading HTML and its label form, the grid columns with frozen ones
 * moved to the front, and the stored view entries. It also joins the grid filter, runs a
 * case-folding incremental search and places the picker. The action tables are function-local
 * statics built on first call and shared by every page. storedColumns writes ColumnState entries
 * of the kind buildGridSetup reads back from the folder's view.
 */
#include "tablogic.h"


#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace qv {

const std::vector<DocAction> &docActions()
{
    static const std::vector<DocAction> actions = {
        {"acDocNew", "Новый документ", cmdDocNew},
        {"acDocEdit", "Редактировать", cmdDocEdit},
        {"acDocCopy", "Скопировать в новый", cmdDocCopy},
        {"acDocDelete", "Удалить", cmdDocDelete},
        {"acDocPreview", "Предварительный просмотр", cmdDocPreview},
        {"acDocPrint", "Печать", cmdDocPrint},
        {"acDocFavorites", "Добавить в избранное", cmdDocFavorites},
        {"acDocSaveToFile", "Сохранить в файле", cmdDocSaveToFile},
    };
    return actions;
}

int32_t enabledDocCommands(int32_t statusResult, int32_t statusCommands, int32_t allowedMask)
{
    // Any answer other than resOk disables everything, even when it carries command bits.
    if (statusResult != resOk)
        return 0;
    int32_t enabled = 0;
    // Only bits belonging to one of the listed actions can come out; other bits in the status or
    // the mask are dropped, and a bit needs to be in both.
    for (const DocAction &a : docActions())
        if ((statusCommands & a.command) && (allowedMask & a.command))
            enabled |= a.command;
    return enabled;
}

namespace {
QString headingStyled(const QString &text)
{
    // The text is inserted as HTML between fixed bold, italic, coloured font tags.
    return QStringLiteral("<B><I><FONT color=\"#0000A0\" size=\"12\" face=\"Times New Roman Cyr\">") + text
           + QStringLiteral("</FONT></I></B>");
}
} // namespace

QString headingHtml(const QString &heading, const QString &description)
{
    QString html = headingStyled(heading);
    // A description of only blanks adds nothing; otherwise it is added untrimmed on a new line in
    // size 8.
    if (!description.trimmed().isEmpty())
        html += QStringLiteral("<BR><FONT size=\"8\">") + description + QStringLiteral("</FONT>");
    return html;
}

QString noFolderHeadingHtml()
{
    return headingStyled(QStringLiteral("Выберите папку, чтобы увидеть ее содержимое"));
}

QString headingForLabel(const QString &html)
{
    // Group 1 takes the FONT tag up to its size attribute, and the lazy [^>]* keeps the match
    // inside one tag, so each FONT tag has at most one size rewritten.
    static const QRegularExpression size(QStringLiteral("(<FONT[^>]*?)\\bsize=\"(\\d+)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    // For example, <FONT color="#0000A0" size="12" face=...> becomes <FONT color="#0000A0"
    // style="font-size:12pt" face=...>, and the other attributes are kept.
    out.replace(size, QStringLiteral("\\1style=\"font-size:\\2pt\""));
    return out;
}

namespace {

Qt::Alignment alignmentOf(QChar c, Qt::Alignment unchanged)
{
    // Upper-casing accepts lower-case letters too; every recognised letter also centres
    // vertically, and any other character, null included, returns the caller's current alignment.
    switch (c.toUpper().unicode()) {
    case 'C':
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 'L':
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 'R':
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return unchanged;
    }
}

} // namespace

GridSetup buildGridSetup(TFolder &folder)
{
    GridSetup setup;
    TFolderColumns &folderColumns = folder.Columns();
    const auto &stored = folder.View().columns;
    if (stored.empty()) {
        // Sort positions are numbered 1, 2, … in column order; with Down flagged on columns 0 and
        // 3 they get sortIndex 1 and 2.
        int sortIndex = 0;
        for (int i = 0; i < folderColumns.Count(); ++i) {
            const TFolderColumn &fc = *folderColumns.Items(i);
            GridColumn c;
            c.tag = i;
            // A negative width in the folder column marks auto-fit, handled below; the grid width
            // is its magnitude.
            c.width = std::abs(fc.colWidth);
            c.visible = fc.specialSign & specialVisible;
            if (fc.specialSign & kSpecialSortDown) {
                c.sortMarker = SortMarker::Down;
                c.sortIndex = ++sortIndex;
            }
            setup.columns << c;
        }
    } else {
        for (const TFolder::ColumnState &s : stored) {
            GridColumn c;
            c.tag = s.tag;
            c.width = s.width;
            c.visible = s.visible;
            // With no sort marker the column keeps GridColumn's default sort fields, and the
            // stored index is ignored.
            if (s.sortMarker != int(SortMarker::None)) {
                c.sortMarker = SortMarker(s.sortMarker);
                c.sortIndex = s.sortIndex;
            }
            setup.columns << c;
        }
    }

    const TEntity *entity = folder.Entity();
    GridColumns frozen;
    GridColumns rest;
    // Taken by value so that each copy can be filled in before it is sorted into frozen or rest.
    for (GridColumn c : std::as_const(setup.columns)) {
        // A tag that names no folder column gets no field, title or format. It is never frozen,
        // and storedColumns later drops it because its fieldName is empty.
        if (c.tag < 0 || c.tag >= folderColumns.Count()) {
            rest << c;
            continue;
        }
        const TFolderColumn &fc = *folderColumns.Items(c.tag);
        // With no entity, or no parameter with that code, the column gets an empty field name.
        const TEntParm *parm = entity ? entity->Parms.FindById(int(fc.parm_code)) : nullptr;
        c.fieldName = parm ? parm->parmName : QString();
        c.title = fc.Title();
        // Auto-fit comes from the folder column even when the width came from a stored view, and
        // one such column sets autoFit for the whole grid.
        if (fc.colWidth < 0) {
            c.autoFit = true;
            setup.autoFit = true;
        }
        c.hideDuplicates = fc.specialSign & kSpecialHideDuplicates;
        c.titleButton = true;
        c.displayFormat = fc.displayFormat;
        if (fc.specialSign & kSpecialFooterSum) {
            c.footer = FooterKind::Sum;
            c.footerFormat = QStringLiteral("### ### ###");
            setup.footer = true;
        }
        // An unrecognised alignment character leaves GridColumn's default alignment in place.
        c.alignment = alignmentOf(fc.dataAlign, c.alignment);
        c.titleAlignment = alignmentOf(fc.titleAlign, c.titleAlignment);
        c.verticalTitle = fc.titleOrientation.toUpper() == QLatin1Char('V');
        if (fc.specialSign & kSpecialFrozen)
            frozen << c;
        else
            rest << c;
    }
    setup.frozen = int(frozen.size());
    // Frozen columns keep their relative order, and so do the rest: A, B(frozen), C becomes B, A,
    // C with frozen = 1.
    setup.columns = frozen + rest;
    return setup;
}

std::vector<TFolder::ColumnState> storedColumns(const GridColumns &columns)
{
    std::vector<TFolder::ColumnState> out;
    for (const GridColumn &c : columns) {
        // Columns without a field are skipped before the limit is checked, so up to
        // kMaxStoredColumns columns with fields are kept.
        if (c.fieldName.isEmpty())
            continue;
        if (int(out.size()) >= kMaxStoredColumns)
            break;
        // Only width, sort, visibility and tag are kept; titles, formats and alignment come from
        // the folder columns again when the view is rebuilt.
        TFolder::ColumnState s;
        s.width = c.width;
        s.sortMarker = int(c.sortMarker);
        s.sortIndex = c.sortIndex;
        s.visible = c.visible;
        s.tag = c.tag;
        out.push_back(s);
    }
    return out;
}

QString joinGridFilter(const QString &folderFilter, const QString &conditionsExpr)
{
    // " and " is placed only between two non-empty parts: "a=1" with "" gives "a=1", and two empty
    // parts give an empty filter.
    if (!folderFilter.isEmpty() && !conditionsExpr.isEmpty())
        return folderFilter + QStringLiteral(" and ") + conditionsExpr;
    return folderFilter.isEmpty() ? conditionsExpr : folderFilter;
}

namespace {

// Simple case folding of the alphabets that fill this system's texts (Latin,
// Greek, Cyrillic), looked up instead of asked of Qt for each character; the
// rest are folded by Qt. Either way a character folds as Qt's case-insensitive
// comparison folds it.
constexpr char16_t kFoldTableSize = 0x0530;

const char16_t *foldTable()
{
    // Filled once on first use, with every code unit below the table size run through
    // QChar::toCaseFolded.
    static const std::array<char16_t, kFoldTableSize> table = [] {
        std::array<char16_t, kFoldTableSize> t{};
        for (char16_t c = 0; c < kFoldTableSize; ++c)
            t[c] = QChar::toCaseFolded(c);
        return t;
    }();
    return table.data();
}

inline char16_t folded(const char16_t *table, char16_t c)
{
    // Units past the table ask Qt directly, so both paths give the same folded value.
    return c < kFoldTableSize ? table[c] : QChar::toCaseFolded(c);
}

// Beyond this length Qt's own search, which skips ahead, is the quicker.
constexpr qsizetype kShortValue = 256;

} // namespace

SearchMatcher::SearchMatcher(const QString &searchText)
    : m_text(searchText.trimmed())
{
    const char16_t *table = foldTable();
    m_folded.reserve(std::size_t(m_text.size()));
    for (QChar c : std::as_const(m_text)) {
        // A surrogate pair folds as one character: Qt compares those.
        if (c.isSurrogate()) {
            // An empty m_folded with a non-empty m_text is how accepts and canBeWithin know to
            // fall back to Qt.
            m_folded.clear();
            return;
        }
        m_folded.push_back(folded(table, c.unicode()));
    }
}

bool SearchMatcher::accepts(QStringView value) const
{
    // An empty text passes every value, empty and null values included.
    if (m_text.isEmpty())
        return true;
    // Values longer than kShortValue, and texts with a surrogate, use QStringView::contains with
    // case-insensitive comparison.
    if (m_folded.empty() || value.size() > kShortValue)
        return value.contains(m_text, Qt::CaseInsensitive);
    // The text has no surrogate, so no half of a pair in the value can match
    // one of its characters: each unit of the value is folded on its own.
    const char16_t *table = foldTable();
    const char16_t *v = value.utf16();
    const char16_t *f = m_folded.data();
    const qsizetype n = qsizetype(m_folded.size());
    // When the value is shorter than the text, last is negative and the loop never runs: a value
    // of length 3 and a text of length 5 give last = -2, so the result is false.
    const qsizetype last = value.size() - n;
    for (qsizetype i = 0; i <= last; ++i) {
        if (folded(table, v[i]) != f[0])
            continue;
        qsizetype j = 1;
        // i + j stays at most i + n - 1, which is at most value.size() - 1, so the reads stay
        // inside the value.
        while (j < n && folded(table, v[i + j]) == f[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool SearchMatcher::canBeWithin(QStringView characters) const
{
    // A surrogate pair can only be within a value that holds one.
    if (m_folded.empty())
        return m_text.isEmpty() || std::any_of(characters.begin(), characters.end(), [](QChar c) { return c.isSurrogate(); });
    const char16_t *table = foldTable();
    // Each folded text character needs some character in the set that folds to it: "гр" against
    // the characters "0123456789.: " is false at its first letter.
    for (const char16_t t : m_folded)
        if (std::none_of(characters.begin(), characters.end(),
                         [&](QChar c) { return folded(table, c.unicode()) == t; }))
            return false;
    return true;
}

QString countText(int count)
{
    // Plain decimal digits, with no grouping.
    return QString::number(count);
}

QString conditionValueText(const FilterCondition &condition)
{
    return filterConditionValueText(condition.filterOper, condition.firstValue, condition.secondValue,
                                    condition.listOfValue);
}

QRect pickerGeometry(const QRect &designed, const QRect &caller)
{
    // A caller at (100, 100) sized 800×600 gives inner (120, 120) sized 760×560. Since 560 > 300,
    // the picker keeps its designed left and width and takes top 120 and height 560.
    const QRect inner = caller.adjusted(20, 20, -20, -20);
    if (inner.height() <= 300)
        return designed;
    return QRect(designed.left(), inner.top(), designed.width(), inner.height());
}

const std::vector<ViewAction> &viewActions()
{
    static const std::vector<ViewAction> actions = {
        {"acShowFoldersTree", "Дерево папок", true},
        {"acShowPropertyRegion", "Область \"информация\"", false},
        {"acShowStatusRegion", "Область \"статус\"", true},
        {"acShowQueryRegion", "Область \"запрос\"", false},
        {"acShowCommandsRegion", "Область \"команды\"", false},
        {"acShowSearchPanel", "Панель инкрементального поиска", true},
        {"acShowFilterPanel", "Панель фильтра", false},
    };
    return actions;
}

} // namespace qv
