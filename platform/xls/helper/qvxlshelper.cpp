// qvxlshelper: reads an Excel workbook with FreeXL and writes its sheets to
// standard output, for the reader in the host, which does not let FreeXL into
// its own process: FreeXL trusts the lengths a file gives it, so a damaged
// book can make it read past its buffers or take the memory. The host runs
// this under limits of memory and time and kills it when the clerk stops
// waiting; what this writes is parsed strictly there.
//
// Usage: qvxlshelper <file>
// Output (every count and index in decimal, every text as its length in
// bytes, a blank and its UTF-8 bytes):
//   qvxls 1
//   failed <FreeXL's code>                 when FreeXL does not open the book
// or
//   qvxls 1
//   sheets <n>
//   name <length> <bytes>                  n times, in workbook order
//   sheet <index> <rows> <columns>         n times, each followed by its cells,
//   <row> <column> i <integer>             row by row, left to right
//   <row> <column> f <number>
//   <row> <column> t|d|D|h <length> <bytes>  text, date, date and time, time
// then, in both cases,
//   end
// Exit status 0 once "end" is written; anything else is a failure.

#include <freexl.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class Out
{
public:
    Out() { m_buffer.reserve(kFlushAt + 4096); }
    Out &word(const char *w)
    {
        m_buffer += w;
        return *this;
    }
    Out &blank()
    {
        m_buffer += ' ';
        return *this;
    }
    template<typename T>
    Out &number(T v)
    {
        char digits[64];
        const auto r = std::to_chars(digits, digits + sizeof digits, v);
        m_buffer.append(digits, r.ptr);
        return *this;
    }
    Out &text(const char *t)
    {
        const std::size_t n = t ? std::strlen(t) : 0;
        number(n).blank();
        m_buffer.append(t ? t : "", n);
        return *this;
    }
    bool line()
    {
        m_buffer += '\n';
        return m_buffer.size() < kFlushAt || flush();
    }
    bool flush()
    {
        const bool written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout) == m_buffer.size();
        m_buffer.clear();
        return written && std::fflush(stdout) == 0;
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::string m_buffer;
};

bool writeCell(Out &out, unsigned int row, unsigned short column, const FreeXL_CellValue &v)
{
    const auto at = [&]() -> Out & { return out.number(row).blank().number(column).blank(); };
    switch (v.type) {
    case FREEXL_CELL_INT:
        return at().word("i ").number(v.value.int_value).line();
    case FREEXL_CELL_DOUBLE:
        // The shortest form that reads back as the same number.
        return at().word("f ").number(v.value.double_value).line();
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return at().word("t ").text(v.value.text_value).line();
    case FREEXL_CELL_DATE:
        return at().word("d ").text(v.value.text_value).line();
    case FREEXL_CELL_DATETIME:
        return at().word("D ").text(v.value.text_value).line();
    case FREEXL_CELL_TIME:
        return at().word("h ").text(v.value.text_value).line();
    default: // empty, or a value FreeXL has no type for
        return true;
    }
}

bool writeBook(Out &out, const void *book)
{
    unsigned int count = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 0xFFFF)
        return false;
    if (!out.word("sheets ").number(count).line())
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            return false;
        if (!out.word("name ").text(name).line())
            return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book, static_cast<unsigned short>(i)) != FREEXL_OK
            || freexl_worksheet_dimensions(book, &rows, &columns) != FREEXL_OK)
            return false;
        if (!out.word("sheet ").number(i).blank().number(rows).blank().number(columns).line())
            return false;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(book, r, c, &v) == FREEXL_OK && !writeCell(out, r, c, v))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    Out out;
    out.word("qvxls 1").line();
    const void *book = nullptr;
    const int rc = freexl_open(argv[1], &book);
    if (rc != FREEXL_OK) {
        if (book)
            freexl_close(book);
        out.word("failed ").number(rc).line();
    } else {
        const bool written = writeBook(out, book);
        freexl_close(book);
        if (!written)
            return 1;
    }
    out.word("end").line();
    return out.flush() ? 0 : 1;
}
