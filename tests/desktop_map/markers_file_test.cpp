#include "desktop_fixture.h"
#include "io_error.h"
#include "markers_file.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class MarkersFile : public OnBothEngines<DesktopFixture> {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        db::Connection& c = fixedDb();
        const QDate day(2009, 11, 25);
        addLogger(c, {1, "A", 0, 0, day});
        addLogger(c, {2, "B", 0, 1, day, 45, 12, "41.38", "2.17"});
        addLogger(c, {3, "C", 0, 0, day, 1, 1, "41.38", "0"});
        addLogger(c, {4, "D", 0, 0, day, 1, 1, "0", "2.17"});
        addLogger(c, {5, " L", 0, 3, day, 1, 1, "41.40", "2.10"});
        addLogger(c, {6, "D&<\"q'", 0, 2, day, 1, 1, "41.41", "2.11"});
        addLogger(c, {7, "E", 0, 0, day});
        addLogger(c, {8, "b", 0, 0, day, 1, 1, "41.50", "2.50"});
    }

    // What the map page reads: the file parsed as XML, the labels in order.
    QStringList writtenLabels(const QStringList& list, QByteArray* bytes = nullptr) {
        const QString path = m_dir->file("example.xml");
        writeMarkersFile(path, markerLines(fixedDb(), list));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        if (bytes)
            *bytes = content;
        QXmlStreamReader xml(content);
        QStringList labels;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("marker"))
                labels.append(xml.attributes().value("label").toString());
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return labels;
    }
};

TEST_P(MarkersFile, MarkersFollowTheOrderRuleOfTheSerialList) {
    struct Case {
        const char* what;
        QStringList list;
        QStringList labels;
    };
    const Case cases[] = {
        {"without position first, each group in list order",
         {"B", "E", "L", "A", " L"},
         {"E", "A", "B", "L"}},
        {"one coordinate '0' gives no marker", {"C", "D"}, {}},
        {"a leading blank is looked up with it and written without", {" L", "L"}, {"L"}},
        {"a logger listed twice has two markers", {"B", "A", "B", "A"}, {"A", "A", "B", "B"}},
        {"an empty list gives the frame lines", {}, {}},
        {"an unknown reference gives nothing", {"nobody"}, {}},
        {"a reference differing only in case is another logger", {"b", "e"}, {"b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writtenLabels(c.list), c.labels) << c.what;
}

TEST_P(MarkersFile, ALoggerStoredTwiceShowsItsFirstRowOfEachSide) {
    db::Connection& c = fixedDb();
    const QDate day(2009, 11, 26);
    addLogger(c, {9, "Z", 0, 1, day, 7, 7, "41.60", "2.60"});
    addLogger(c, {10, "Z", 0, 2, day, 8, 8, "41.70", "2.70"});
    addLogger(c, {11, "Z", 0, 3, day, 9, 9});
    addLogger(c, {12, "z", 0, 0, day, 5, 5, "41.80", "2.80"});
    // Enough unknown references besides for the list to take several selects.
    QStringList list{"Z"};
    for (int i = 0; i < 2500; ++i)
        list.append(QStringLiteral("none-%1").arg(i));
    list.append("z");
    QByteArray bytes;
    EXPECT_EQ(writtenLabels(list, &bytes), (QStringList{"Z", "Z", "z"}));
    EXPECT_TRUE(bytes.contains("lat=\"0\" lng=\"0\" label=\"Z\" icontype=\"3\""))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("lat=\"41.60\" lng=\"2.60\" label=\"Z\" icontype=\"1\""))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("41.70")) << bytes.toStdString();
}

TEST_P(MarkersFile, LinesAreWrittenAsTheMapPageExpectsThem) {
    QByteArray bytes;
    writtenLabels({"B", "A"}, &bytes);
    EXPECT_EQ(bytes.toStdString(),
              "<markers>\r\n"
              " <marker lat=\"0\" lng=\"0\" label=\"A\" icontype=\"0\" html=\"Date: "
              "25/11/2009&lt;br&gt;Level = 1&lt;br&gt;Spread = 1\" />\r\n"
              " <marker lat=\"41.38\" lng=\"2.17\" label=\"B\" icontype=\"1\" html=\"Date: "
              "25/11/2009&lt;br&gt;Level = 45&lt;br&gt;Spread = 12\" />\r\n"
              "</markers>\r\n");

    writtenLabels({}, &bytes);
    EXPECT_EQ(bytes.toStdString(), "<markers>\r\n</markers>\r\n");
}

TEST_P(MarkersFile, AReferenceWithMarkupCharactersComesBackAsWritten) {
    QByteArray bytes;
    EXPECT_EQ(writtenLabels({"D&<\"q'"}, &bytes), QStringList{"D&<\"q'"});
    EXPECT_TRUE(bytes.contains("label=\"D&amp;&lt;&quot;q'\"")) << bytes.toStdString();
    // The information text keeps its escaped line breaks, decoded once by the parser.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement &&
                             xml.name() == QLatin1String("marker"))) {
    }
    EXPECT_EQ(xml.attributes().value("html").toString(),
              QStringLiteral("Date: 25/11/2009<br>Level = 1<br>Spread = 1"));
}

TEST_P(MarkersFile, EscapingChangesOnlyTheMarkupAndControlCharacters) {
    const QString bad(QChar::ReplacementCharacter);
    const std::pair<QString, QString> cases[] = {
        {"plain 41.38", "plain 41.38"},
        {"a&b", "a&amp;b"},
        {"<x>", "&lt;x&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's"},
        {"", ""},
        {"Evil\x01Ref", "Evil" + bad + "Ref"},
        {QString("a") + QChar(0) + "\x1f\x0b", "a" + bad + bad + bad},
        {"tab\there\nline\rend", "tab&#9;here&#10;line&#13;end"},
        {QString("x") + QChar(0xFFFE) + QChar(0xFFFF), "x" + bad + bad},
        {QString::fromUtf8("Peñíscola €"), QString::fromUtf8("Peñíscola €")},
    };
    for (const auto& [value, escaped] : cases)
        EXPECT_EQ(xmlAttributeText(value), escaped) << value.toStdString();
}

// One reference with a control character never hides the other loggers.
TEST_P(MarkersFile, AReferenceWithAControlCharacterKeepsTheFileWellFormed) {
    addLogger(fixedDb(), {9, "Evil\x01Ref", 0, 1, QDate(2009, 11, 25), 1, 1, "41.42", "2.12"});
    EXPECT_EQ(writtenLabels({"B", "Evil\x01Ref", "b"}), (QStringList{"B", "Evil?Ref", "b"}));
}

TEST_P(MarkersFile, AFileThatCannotBeWrittenEndsWithTheError) {
    const QString path = m_dir->file("missing-folder/example.xml");
    EXPECT_THROW(writeMarkersFile(path, markerLines(fixedDb(), {"A"})), tplus::IoError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

TPLUS_ON_BOTH_ENGINES(MarkersFile);
