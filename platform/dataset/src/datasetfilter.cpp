// The client dataset's filters, search, indexes and sums.

#include "clientdataset_p.h"

#include <algorithm>

namespace qv {

// Returns a function-local static, so it is set up once on first use, starts as the
// expression-language compiler, and is shared by every dataset; assigning through the returned
// reference changes it for all of them.
FilterCompiler &compilerSlot()
{
    // Every module that links the dataset gets the expression language with it.
    static FilterCompiler compiler = &compileFilter;
    return compiler;
}

// An empty compiler makes every later non-blank setFilterText fail at the `!compilerSlot()` check,
// while blank texts still clear the filter.
void ClientDataSet::setFilterCompiler(FilterCompiler compiler) { compilerSlot() = std::move(compiler); }

// ---- filter and search

bool ClientDataSet::setFilterText(const QString &expr)
{
    // Blank or whitespace-only text drops the filter. Zeroing m_viewVersion marks the view stale
    // for the next rebuild, and the cursor goes back to the first row only when filtering is on,
    // since otherwise the visible rows stay the same.
    if (expr.trimmed().isEmpty()) {
        m_filterText.clear();
        m_predicate.reset();
        m_viewVersion = 0;
        if (m_filtered)
            first();
        settingsChanged();
        return true;
    }
    if (!compilerSlot())
        return fail(QStringLiteral("Фильтр по выражению недоступен: разбор выражений не подключен"));
    // Without a store the text is only kept: there is nothing to compile against yet, and no
    // settingsChanged is sent.
    if (!m_store) {
        m_filterText = expr; // compiled when data arrives
        return true;
    }
    // The member compile call takes no text and reads m_filterText, so the new text is set first.
    // On failure the old text is restored and the old predicate stays in place.
    const QString previous = m_filterText;
    m_filterText = expr;
    std::unique_ptr<FilterPredicate> pred;
    if (!compileFilter(m_store, &pred)) {
        m_filterText = previous;
        return false;
    }
    m_predicate = std::move(pred);
    m_viewVersion = 0;
    if (m_filtered)
        first();
    settingsChanged();
    return true;
}

QString ClientDataSet::filterText() const { return m_filterText; }

// Clearing or setting the callback marks the view stale the same way a text filter does. The
// cursor resets only when filtering is on.
void ClientDataSet::setFilterCallback(std::function<bool(const ClientDataSet &)> accept)
{
    m_filterFn = std::move(accept);
    m_viewVersion = 0;
    if (m_filtered)
        first();
    settingsChanged();
}

// Unchanged options are ignored. With a text and a store, the text is recompiled under the new
// options. It is passed as a copy because setFilterText overwrites m_filterText while still
// reading expr. Without a store, the options apply when the text is compiled later.
void ClientDataSet::setFilterOptions(quint8 options)
{
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    if (!m_filterText.isEmpty() && m_store)
        setFilterText(QString(m_filterText));
}

quint8 ClientDataSet::filterOptions() const { return m_filterOptions; }

// A record being edited or inserted is posted before the rows change. The cursor always returns to
// the first row, even when `on` matches the current setting.
void ClientDataSet::setFiltered(bool on)
{
    if (m_state != DataSetState::Browse && m_state != DataSetState::Inactive)
        post();
    m_filtered = on;
    m_viewVersion = 0;
    first();
    settingsChanged();
}

// This fast path reuses the rows already shown only while they are filtered, built for the store's
// current version, and the dataset is browsing. Any other case falls back to a full rebuild. It
// only removes rows, so a row outside the current view never comes back.
void ClientDataSet::narrowFilter()
{
    if (!m_store || !m_filtered || !m_viewFiltered || m_state != DataSetState::Browse
        || m_viewVersion != m_store->version) {
        setFiltered(true);
        return;
    }
    // The rows shown are in the index's order; a part of them keeps it.
    std::vector<quint32> kept;
    kept.reserve(m_view.size());
    // With neither a predicate nor a callback, every shown row is kept.
    const bool filter = m_predicate || m_filterFn;
    for (quint32 r : m_view)
        if (!filter || rowPasses(r))
            kept.push_back(r);
    m_view = std::move(kept);
    first();
    settingsChanged();
}

bool ClientDataSet::filtered() const { return m_filtered; }

void ClientDataSet::refresh()
{
    m_viewVersion = 0;
    ensureView();
    settingsChanged();
}

bool ClientDataSet::locate(const QString &fields, const QVariantList &values, quint8 options)
{
    if (!m_store)
        return fail(closedText());
    // "Name; City" gives two names, so values must hold exactly two entries. Empty parts such as
    // ";;" are dropped before counting.
    const auto names = splitNames(fields);
    if (names.isEmpty() || names.size() != values.size())
        return fail(QStringLiteral("Число полей и значений поиска не совпадает"));
    struct Key { int field; bool text; QVariant value; QString str; };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const int f = fieldIndex(names[i]);
        if (f < 0)
            return fail(QStringLiteral("Поле «%1» не найдено").arg(names[i].toString()));
        const Field &fd = field(f);
        Key k{f, isTextType(fd.type), values[i], QString()};
        // Non-text stored keys are converted to the field's type and then to its public form, so
        // they compare equal to value(). A key that cannot be converted returns false without
        // setting a message.
        if (!hasNoValue(k.value)) {
            if (k.text) {
                k.str = values[i].toString();
            } else if (!fd.isCalculated()) {
                QVariant raw;
                if (!normalize(fd, k.value, &raw, nullptr))
                    return false; // a key of the wrong kind matches no row
                k.value = publicValue(fd.type, raw);
            }
        }
        keys.push_back(std::move(k));
    }
    // All keys are checked before leaving the row, so a bad field name or value never posts or
    // cancels an edit.
    if (m_state != DataSetState::Browse && !leaveRow())
        return false;
    ensureView();
    const Qt::CaseSensitivity cs = options & LocateCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & LocatePartialKey;
    for (int i = 0; i < int(m_view.size()); ++i) {
        // m_evalRow points value() at the candidate row rather than the current one. It is reset
        // to NoRow after each row.
        m_evalRow = m_view[i];
        bool ok = true;
        for (const Key &k : keys) {
            const Field &fd = field(k.field);
            // Stored text is compared straight from the column without building a QVariant. A
            // no-value key matches only cells that hold no value. Partial and case options apply
            // to text keys only.
            if (k.text && !fd.isCalculated()) {
                const Column &c = m_store->cols[k.field];
                if (hasNoValue(k.value)) {
                    ok = c.state[m_evalRow] != CellState::Value;
                } else {
                    const QStringView t = c.state[m_evalRow] == CellState::Value ? c.textAt(m_evalRow) : QStringView();
                    ok = c.state[m_evalRow] == CellState::Value
                        && (partial ? t.startsWith(k.str, cs) : t.compare(k.str, cs) == 0);
                }
            } else {
                const QVariant v = value(k.field);
                if (hasNoValue(k.value) || hasNoValue(v))
                    ok = hasNoValue(k.value) && hasNoValue(v);
                else if (k.text)
                    ok = partial ? v.toString().startsWith(k.str, cs) : v.toString().compare(k.str, cs) == 0;
                else
                    ok = v == k.value;
            }
            if (!ok)
                break;
        }
        m_evalRow = NoRow;
        if (ok) {
            // m_pos is the position within the visible, filtered and ordered rows, not a store row
            // number.
            m_pos = i;
            m_bof = m_eof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

bool ClientDataSet::addIndex(const IndexDef &def)
{
    if (!m_store)
        return fail(closedText());
    if (def.name.trimmed().isEmpty())
        return fail(QStringLiteral("У индекса нет имени"));
    if (hasIndex(def.name))
        return fail(QStringLiteral("Индекс «%1» уже есть").arg(def.name));
    const auto names = splitNames(def.fields);
    if (names.isEmpty())
        return fail(QStringLiteral("Индекс «%1» без полей").arg(def.name));
    // Fields and descFields must both name stored fields. descFields may be empty. Names are
    // matched case-insensitively, and adding an index does not reorder the view until setIndexName
    // selects it.
    for (QStringView n : names + splitNames(def.descFields)) {
        const int f = fieldIndex(n);
        if (f < 0)
            return fail(QStringLiteral("Поле «%1» не найдено").arg(n.toString()));
        if (field(f).isCalculated())
            return fail(QStringLiteral("По вычисляемому полю «%1» индекс не строится").arg(n.toString()));
    }
    m_store->indexes.append(def);
    return true;
}

bool ClientDataSet::deleteIndex(const QString &name)
{
    if (!m_store || !hasIndex(name))
        return fail(QStringLiteral("Индекс «%1» не найден").arg(name));
    // Every definition whose name matches case-insensitively is removed. If it was the active
    // index, the order is cleared and the view marked stale.
    m_store->indexes.removeIf([&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
        m_indexName.clear();
        m_viewVersion = 0;
        settingsChanged();
    }
    return true;
}

bool ClientDataSet::hasIndex(const QString &name) const
{
    if (!m_store)
        return false;
    return std::any_of(m_store->indexes.cbegin(), m_store->indexes.cend(),
                       [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QList<IndexDef> ClientDataSet::indexDefs() const { return m_store ? m_store->indexes : QList<IndexDef>(); }

bool ClientDataSet::setIndexName(const QString &name)
{
    // An empty name selects no index. A pending edit must post successfully before the order
    // changes.
    if (!name.isEmpty() && !hasIndex(name))
        return fail(QStringLiteral("Индекс «%1» не найден").arg(name));
    if (m_state != DataSetState::Browse && m_state != DataSetState::Inactive && !post())
        return false;
    m_indexName = name;
    if (m_store)
        rebuildView(NoRow);
    settingsChanged();
    return true;
}

QString ClientDataSet::indexName() const { return m_indexName; }

QVariant ClientDataSet::sum(int f) const
{
    if (!m_store || f < 0 || f >= fieldCount())
        return nullVariant();
    // Only visible rows are summed. If no row holds a value, a null variant is returned instead of
    // zero.
    ensureView();
    const Field &fd = field(f);
    const Column &c = m_store->cols[f];
    bool any = false;
    if (!fd.isCalculated() && (c.kind == Storage::I32 || c.kind == Storage::I64) && isIntegerType(fd.type)) {
        // Integer columns are summed in qint64 to avoid double rounding.
        qint64 s = 0;
        for (quint32 r : m_view)
            if (c.state[r] == CellState::Value) {
                s += c.kind == Storage::I32 ? c.i32[r] : c.i64[r];
                any = true;
            }
        return any ? QVariant(qlonglong(s)) : nullVariant();
    }
    if (!fd.isCalculated() && fd.type == FieldType::BCD) {
        qint64 s = 0;
        for (quint32 r : m_view)
            if (c.state[r] == CellState::Value) {
                s += c.i64[r];
                any = true;
            }
        // BCD cells hold scaled integers. With scale 2, cells 12345 and 55 sum to 12400, which
        // gives 124.0.
        return any ? QVariant(double(s) / double(pow10i(c.scale))) : nullVariant();
    }
    double s = 0;
    for (quint32 r : m_view) {
        QVariant v;
        // Calculated fields are evaluated per row through m_evalRow. Values that do not convert to
        // double are skipped and do not count as present.
        if (fd.isCalculated()) {
            m_evalRow = r;
            v = value(f);
            m_evalRow = NoRow;
        } else if (c.kind == Storage::F64) {
            if (c.state[r] == CellState::Value) {
                s += c.f64[r];
                any = true;
            }
            continue;
        } else {
            v = cellValue(c, r);
        }
        bool ok = false;
        const double d = hasNoValue(v) ? 0 : v.toDouble(&ok);
        if (ok) {
            s += d;
            any = true;
        }
    }
    return any ? QVariant(s) : nullVariant();
}

} // namespace qv
