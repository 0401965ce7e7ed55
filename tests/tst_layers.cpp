#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>

// The folders are layers: app and tools on top, then ui, report, engine and store at the bottom.
// A file may include headers of its own layer and of the layers below it, never of one above, so
// the widget-free layers build and test without the windows and no two layers depend on each other.
// Inside store/ the parts are layers the same way: base, platform, crypto, files, sheets, database,
// folder, cursor, keeping, transfer, views; and inside ui/: rtf, look, controls, texts, lock, views,
// windows.
class LayersTest : public QObject
{
    Q_OBJECT

private slots:
    void includesRunDownward();
    void storePartsRunOneWay();
    void uiPartsRunOneWay();
    void backwardIncludesAreCaught_data();
    void backwardIncludesAreCaught();
    void includesNameTheirFolder();

private:
    struct Source
    {
        QString path;  // relative to the source root
        QString layer; // its top folder
    };
    struct Include
    {
        QString source; // relative to the source root
        QString header; // the included header, relative to the source root
    };
    // Where a file is (its layer, or its part of the store) and how low that place is: -1 for a
    // file outside the order.
    struct Order
    {
        QString (*place)(const QString &path);
        int (*rank)(const QString &place);
    };
    static int rank(const QString &layer);
    static int storePartRank(const QString &part);
    static int uiPartRank(const QString &part);
    // The part of `layer` a file is in: the folder under it; the layer's own files belong to none.
    static QString partOf(const QString &layer, const QString &path);
    static const Order Layers;
    static const Order StoreParts;
    static const Order UiParts;
    // How many includes run between two parts of `order`, and those against it.
    static void checkParts(const Order &order, int expectedAtLeast);
    // Every include of one project file by another.
    static QList<Include> projectIncludes();
    // The includes that run up `order` or sideways between two places of the same rank, and the
    // pairs of places that include each other; files outside the order are left out.
    static QStringList againstTheOrder(const QList<Include> &includes, const Order &order);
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

int LayersTest::storePartRank(const QString &part)
{
    static const QStringList parts{
        QStringLiteral("base"),   QStringLiteral("platform"), QStringLiteral("crypto"),   QStringLiteral("files"),
        QStringLiteral("sheets"), QStringLiteral("database"), QStringLiteral("folder"), QStringLiteral("cursor"), QStringLiteral("keeping"),
        QStringLiteral("transfer"), QStringLiteral("views")};
    return parts.indexOf(part);
}

const LayersTest::Order LayersTest::Layers{[](const QString &path) { return path.section(QLatin1Char('/'), 0, 0); },
                                           &LayersTest::rank};

int LayersTest::uiPartRank(const QString &part)
{
    static const QStringList parts{QStringLiteral("rtf"),  QStringLiteral("look"),  QStringLiteral("controls"),
                                   QStringLiteral("texts"), QStringLiteral("lock"),  QStringLiteral("views"),
                                   QStringLiteral("windows")};
    return parts.indexOf(part);
}

QString LayersTest::partOf(const QString &layer, const QString &path)
{
    if (!path.startsWith(layer + QLatin1Char('/')) || path.count(QLatin1Char('/')) < 2)
        return QString();
    return path.section(QLatin1Char('/'), 1, 1);
}

const LayersTest::Order LayersTest::StoreParts{[](const QString &path) { return partOf(QStringLiteral("store"), path); },
                                               &LayersTest::storePartRank};
const LayersTest::Order LayersTest::UiParts{[](const QString &path) { return partOf(QStringLiteral("ui"), path); },
                                            &LayersTest::uiPartRank};

QList<LayersTest::Include> LayersTest::projectIncludes()
{
    const QList<Source> all = sources();
    const QHash<QString, QStringList> headers = headersByName(all);
    QList<Include> found;
    for (const Source &source : all)
        for (const QString &included : includesOf(source))
            for (const QString &header : headers.value(included.section(QLatin1Char('/'), -1)))
                if (header.endsWith(included))
                    found.append({source.path, header});
    return found;
}

QStringList LayersTest::againstTheOrder(const QList<Include> &includes, const Order &order)
{
    QStringList wrong;
    QSet<QPair<QString, QString>> pairs;
    for (const Include &include : includes) {
        const QString from = order.place(include.source);
        const QString to = order.place(include.header);
        if (from == to || order.rank(from) < 0 || order.rank(to) < 0)
            continue;
        pairs.insert({from, to});
        if (order.rank(to) >= order.rank(from))
            wrong << include.source + QStringLiteral(" includes ") + include.header;
    }
    for (const QPair<QString, QString> &pair : pairs)
        if (pair.first < pair.second && pairs.contains({pair.second, pair.first}))
            wrong << QStringLiteral("include each other: ") + pair.first + QStringLiteral(", ") + pair.second;
    return wrong;
}

void LayersTest::includesRunDownward()
{
    const QList<Include> includes = projectIncludes();
    QVERIFY2(includes.size() > 200, "the project's own includes were not found");
    const QStringList wrong = againstTheOrder(includes, Layers);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void LayersTest::checkParts(const Order &order, int expectedAtLeast)
{
    const QList<Include> includes = projectIncludes();
    const auto inAPart = [&](const QString &path) { return order.rank(order.place(path)) >= 0; };
    const int betweenParts = std::count_if(includes.cbegin(), includes.cend(), [&](const Include &include) {
        return inAPart(include.source) && inAPart(include.header);
    });
    QVERIFY2(betweenParts > expectedAtLeast, "the parts' own includes were not found");
    const QStringList wrong = againstTheOrder(includes, order);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void LayersTest::storePartsRunOneWay()
{
    checkParts(StoreParts, 50);
}

void LayersTest::uiPartsRunOneWay()
{
    checkParts(UiParts, 50);
}

// The check itself fails on what it is there to catch: the project's includes with one wrong
// include added.
void LayersTest::backwardIncludesAreCaught_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("order"); // "layers", or the folder whose parts are checked
    QTest::newRow("a database file includes a cursor")
        << "store/database/Database.cpp" << "store/cursor/TableCursor.h" << "store";
    QTest::newRow("files include the data folder") << "store/files/BoundedFile.h" << "store/folder/DataFolder.h" << "store";
    QTest::newRow("the store includes a window") << "store/keeping/ResultWriter.cpp" << "ui/windows/Unit2.h" << "layers";
    QTest::newRow("the engine includes a report") << "engine/Examination.cpp" << "report/ConclusionPage.h" << "layers";
    QTest::newRow("the message boxes include the password box")
        << "ui/look/MessageBoxes.cpp" << "ui/lock/PasswordDialog.h" << "ui";
    QTest::newRow("a control includes a window") << "ui/controls/DataGrid.cpp" << "ui/windows/Unit5.h" << "ui";
}

void LayersTest::backwardIncludesAreCaught()
{
    QFETCH(QString, source);
    QFETCH(QString, header);
    QFETCH(QString, order);
    QList<Include> includes = projectIncludes();
    const Order &checked = order == QLatin1String("store") ? StoreParts : order == QLatin1String("ui") ? UiParts : Layers;
    QVERIFY(againstTheOrder(includes, checked).isEmpty());
    includes.append({source, header});
    const QStringList wrong = againstTheOrder(includes, checked);
    QVERIFY2(wrong.contains(source + QStringLiteral(" includes ") + header), qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY2(std::any_of(wrong.cbegin(), wrong.cend(), [](const QString &w) { return w.startsWith(QLatin1String("include each other")); }),
             qPrintable(wrong.join(QStringLiteral("; "))));
}

// A reader sees the layer at the include: "store/cursor/TableCursor.h", never "TableCursor.h".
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
