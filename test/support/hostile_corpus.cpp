#include "support/hostile_corpus.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace kavren::test {

namespace {

HostileOutcome outcomeNamed(const QString& name)
{
    if (name == QLatin1String("indexed"))
        return HostileOutcome::indexed;
    if (name == QLatin1String("corrupt"))
        return HostileOutcome::corrupt;
    if (name == QLatin1String("too_large"))
        return HostileOutcome::tooLarge;
    if (name == QLatin1String("empty"))
        return HostileOutcome::empty;
    throw std::runtime_error("unknown outcome in the corpus manifest: " + name.toStdString());
}

// "72x52", or nothing.
QSize sizeNamed(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

} // namespace

std::vector<HostileFile> writeHostileCorpus(const QString& folder)
{
    QProcess tool;
    // Debian's interpreter, whatever python3 comes first on the path.
    tool.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KAVREN_TOOLS "/make_hostile_images.py"), folder});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw std::runtime_error("the corpus tool failed: " + tool.readAllStandardError().toStdString());

    QFile manifest(QDir(folder).filePath(QStringLiteral("manifest.tsv")));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the corpus tool wrote no manifest");
    std::vector<HostileFile> files;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() != 3)
            throw std::runtime_error("bad manifest line: " + line.toStdString());
        files.push_back({QDir(folder).filePath(fields[0]), fields[0], outcomeNamed(fields[1]), sizeNamed(fields[2])});
    }
    manifest.remove();
    return files;
}

} // namespace kavren::test
