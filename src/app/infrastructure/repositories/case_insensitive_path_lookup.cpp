#include "infrastructure/repositories/case_insensitive_path_lookup.h"

#include "infrastructure/database/sql_runner.h"

namespace kavren {

namespace {

constexpr const char* kExactRow = "SELECT * FROM photos WHERE file_path = ? LIMIT 1";
constexpr const char* kFirstPathFrom = "SELECT file_path FROM photos WHERE file_path >= ? ORDER BY file_path LIMIT 1";

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toUpper(char c) { return isLower(c) ? char(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpper(c) ? char(c - 'A' + 'a') : c; }
bool byteLess(char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); }

QByteArray upperFrom(const QByteArray& bytes, qsizetype from)
{
    QByteArray out = bytes.mid(from);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

bool equalIgnoringAsciiCase(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    }
    return true;
}

// The smallest case variant of `wanted` that sorts after `stored` in byte order (the order of the
// binary index); `stored` itself is not a variant. Upper case sorts before lower case, so the
// smallest completion of any prefix is the rest of `wanted` in upper case.
std::optional<QByteArray> nextVariantAfter(const QByteArray& wanted, const QByteArray& stored)
{
    qsizetype same = 0; // stored[0, same) is a case variant of wanted[0, same)
    while (same < wanted.size() && same < stored.size() && toLower(stored[same]) == toLower(wanted[same]))
        ++same;
    if (same < wanted.size()) {
        const char low = toUpper(wanted[same]);
        const char high = toLower(wanted[same]);
        for (char c : {low, high}) {
            if (same == stored.size() || byteLess(stored[same], c))
                return stored.left(same) + c + upperFrom(wanted, same + 1);
        }
    }
    // Nothing fits at the first difference: raise the last upper-case letter before it instead.
    for (qsizetype i = same - 1; i >= 0; --i) {
        if (isUpper(stored[i]))
            return stored.left(i) + toLower(stored[i]) + upperFrom(wanted, i + 1);
    }
    return std::nullopt;
}

// The first stored path at or after from, in byte order.
std::optional<QByteArray> firstPathFrom(SqlRunner& sql, const QByteArray& from)
{
    // Bound as text: a blob would sort after every text and find nothing.
    const auto next = sql.select(kFirstPathFrom, {QString::fromUtf8(from)});
    if (next.empty())
        return std::nullopt;
    return next.front().value(QStringLiteral("file_path")).toString().toUtf8();
}

} // namespace

bool CaseInsensitivePathLookup::anyPathUnder(SqlRunner& sql, const QString& prefix)
{
    // The paths that begin with one case variant of the prefix sort together, right after it: the
    // first stored path at or after each variant tells whether it has any, and which variant could
    // be the next to have some.
    const QByteArray wanted = prefix.toUtf8();
    std::optional<QByteArray> variant = upperFrom(wanted, 0);
    while (variant) {
        const std::optional<QByteArray> stored = firstPathFrom(sql, *variant);
        if (!stored)
            return false;
        if (equalIgnoringAsciiCase(stored->left(wanted.size()), wanted))
            return true;
        variant = nextVariantAfter(wanted, *stored);
    }
    return false;
}

std::optional<QVariantMap> CaseInsensitivePathLookup::findPhotoRow(SqlRunner& sql, const QString& path)
{
    std::vector<QVariantMap> rows = sql.select(kExactRow, {path});
    if (!rows.empty())
        return rows.front();

    const QByteArray wanted = path.toUtf8();
    std::optional<QByteArray> variant = upperFrom(wanted, 0);
    while (variant) {
        const std::optional<QByteArray> stored = firstPathFrom(sql, *variant);
        if (!stored)
            return std::nullopt;
        if (equalIgnoringAsciiCase(*stored, wanted)) {
            rows = sql.select(kExactRow, {QString::fromUtf8(*stored)});
            return rows.empty() ? std::nullopt : std::optional(rows.front());
        }
        variant = nextVariantAfter(wanted, *stored);
    }
    return std::nullopt;
}

} // namespace kavren
