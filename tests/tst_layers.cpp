#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The folders are layers: app and tools on top, then ui, report, engine and store at the bottom.
// A file may include headers of its own layer and of the layers below it, never of one above, so
// the widget-free layers build and test without the windows and no two layers depend on each other.
class LayersTest : public QObject
{
    Q_OBJECT

private slots:
    void includesRunDownward();
    void includesNameTheirFolder();

private:
    struct Source
    {
        QString path;  // relative to the source root
        QString layer; // its top folder
    };
    static int rank(const QString &layer);
    static QList<Source> sources();
    static QHash<QString, QStringList> headersByName(const QList<Source> &all);
    // The quoted includes of a source, as written.
    static QStringList includesOf(const Source &source);
};

int LayersTest::rank(const QString &layer)
{
    static const QHash<QString, int> ranks{{QStringLiteral("store"), 0}, {QStringLiteral("engine"), 1},
                                           {QStringLiteral("report"), 2}, {QStringLiteral("ui"), 3},
                                           {QStringLiteral("app"), 4}, {QStringLiteral("tools"), 4}};
    return ranks.value(layer, -1);
}

QList<LayersTest::Source> LayersTest::sources()
{
    QList<Source> all;
    const QDir root(TestData::sourceDir());
    for (const QString &layer : {"store", "engine", "report", "ui", "app", "tools"}) {
        QDirIterator it(root.filePath(layer), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append({root.relativeFilePath(it.next()), layer});
    }
    return all;
}

QHash<QString, QStringList> LayersTest::headersByName(const QList<Source> &all)
{
    QHash<QString, QStringList> headers;
    for (const Source &source : all)
        if (source.path.endsWith(QLatin1String(".h")))
            headers[source.path.section(QLatin1Char('/'), -1)].append(source.path);
    return headers;
}

QStringList LayersTest::includesOf(const Source &source)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QFile file(TestData::sourceDir() + QLatin1Char('/') + source.path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList included;
    for (auto it = include.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        included << it.next().captured(1);
    return included;
}

void LayersTest::includesRunDownward()
{
    const QList<Source> all = sources();
    const QHash<QString, QStringList> headers = headersByName(all);
    QStringList upward;
    QSet<QString> pairs;
    int resolved = 0;
    for (const Source &source : all) {
        for (const QString &included : includesOf(source)) {
            for (const QString &header : headers.value(included.section(QLatin1Char('/'), -1))) {
                if (!header.endsWith(included))
                    continue;
                ++resolved;
                const QString target = header.section(QLatin1Char('/'), 0, 0);
                if (target == source.layer)
                    continue;
                pairs.insert(source.layer + QLatin1Char('>') + target);
                if (rank(target) >= rank(source.layer))
                    upward << source.path + QStringLiteral(" includes ") + header;
            }
        }
    }
    QVERIFY2(resolved > 200, "the project's own includes were not found");
    for (const QString &pair : pairs) {
        const QString back = pair.section(QLatin1Char('>'), 1) + QLatin1Char('>') + pair.section(QLatin1Char('>'), 0, 0);
        if (pairs.contains(back))
            upward << QStringLiteral("the folders include each other: ") + pair;
    }
    QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QStringLiteral("; "))));
}

// A reader sees the layer at the include: "store/TableCursor.h", never "TableCursor.h".
void LayersTest::includesNameTheirFolder()
{
    const QList<Source> all = sources();
    const QHash<QString, QStringList> headers = headersByName(all);
    QStringList bare;
    for (const Source &source : all) {
        for (const QString &included : includesOf(source)) {
            const QStringList named = headers.value(included.section(QLatin1Char('/'), -1));
            if (!named.isEmpty() && !named.contains(included))
                bare << source.path + QStringLiteral(" includes \"") + included + QLatin1Char('"');
        }
    }
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(LayersTest)
#include "tst_layers.moc"
