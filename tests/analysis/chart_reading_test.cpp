#include "analysis/charts/BalanceCourseChart.h"
#include "analysis/charts/PieChart3D.h"
#include "analysis/charts/SeriesBarChart.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QWidget>

namespace tamisko {
namespace {

QAccessibleTableInterface* tableOf(QWidget& chart)
{
    QAccessibleInterface* const face = QAccessible::queryAccessibleInterface(&chart);
    return face ? face->tableInterface() : nullptr;
}

QString descriptionOf(QWidget& chart)
{
    return QAccessible::queryAccessibleInterface(&chart)->text(QAccessible::Description);
}

// The table as a screen reader walks it: the header row, then the figures.
QList<QStringList> walk(QWidget& chart)
{
    QList<QStringList> rows;
    QAccessibleTableInterface* const table = tableOf(chart);
    if (!table)
        return rows;
    QStringList header;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QList<QAccessibleInterface*> titles =
            table->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
        header.append(titles.isEmpty() ? QString() : titles.front()->text(QAccessible::Name));
    }
    rows.append(header);
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(table->cellAt(row, column)->text(QAccessible::Name));
        rows.append(cells);
    }
    return rows;
}

TEST(ChartReading, APieIsReadAsItsSlicesWithAmountAndShare)
{
    PieChart3D pie;
    pie.setAccessibleName(QStringLiteral("Πληρωμές"));
    pie.setPoints({{QStringLiteral("ΔΕΗ"), 1000},
                   {QStringLiteral("νερό"), 0},
                   {QStringLiteral("ΟΤΕ"), 250.5},
                   {QStringLiteral("επιστροφή"), -3}});

    QAccessibleInterface* const face = QAccessible::queryAccessibleInterface(&pie);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Table);
    EXPECT_EQ(face->text(QAccessible::Name), "Πληρωμές");
    // Only what has a slice, as the picture shows it.
    EXPECT_EQ(walk(pie), (QList<QStringList>{{"Κατηγορία", "Ποσό", "Μερίδιο"},
                                             {"ΔΕΗ", "1.000", "80%"},
                                             {"ΟΤΕ", "250,5", "20%"}}));
    EXPECT_EQ(descriptionOf(pie),
              "2 κατηγορίες με σύνολο 1.250,5· μεγαλύτερη η «ΔΕΗ» με 1.000 (80%).");

    // The children are the header row and the cells, each found again by its index.
    ASSERT_EQ(face->childCount(), 9);
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* const child = face->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->parent(), face);
        EXPECT_EQ(face->indexOfChild(child), i);
    }
    EXPECT_EQ(face->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(face->child(3)->role(), QAccessible::Cell);
    EXPECT_EQ(tableOf(pie)->cellAt(2, 0), nullptr);
    EXPECT_EQ(tableOf(pie)->columnDescription(2), "Μερίδιο");

    // Other figures are read at once, from the interface a reader already holds.
    pie.setPoints({{QStringLiteral("ενοίκιο"), 12.34}});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&pie), face);
    EXPECT_EQ(walk(pie),
              (QList<QStringList>{{"Κατηγορία", "Ποσό", "Μερίδιο"}, {"ενοίκιο", "12,34", "100%"}}));
    EXPECT_EQ(descriptionOf(pie), "1 κατηγορία με σύνολο 12,34· μεγαλύτερη η «ενοίκιο» με 12,34 "
                                  "(100%).");
}

TEST(ChartReading, ABarChartIsReadAsItsPeriodsWithSharesOnlyWhereTheyMeanSomething)
{
    SeriesBarChart chart;
    chart.showColumn(QStringLiteral("ΔΕΗ"), {{QStringLiteral("1/1/2024"), -100},
                                             {QStringLiteral("1/2/2024"), -300},
                                             {QStringLiteral("1/3/2024"), 0}});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chart)->text(QAccessible::Name), "ΔΕΗ");
    EXPECT_EQ(walk(chart), (QList<QStringList>{{"Περίοδος", "Ποσό", "Μερίδιο"},
                                               {"1/1/2024", "-100", "25%"},
                                               {"1/2/2024", "-300", "75%"},
                                               {"1/3/2024", "0", "0%"}}));
    EXPECT_EQ(descriptionOf(chart),
              "3 περίοδοι από 1/1/2024 έως 1/3/2024 με σύνολο -400· υψηλότερη η 1/3/2024 με 0, "
              "χαμηλότερη η 1/2/2024 με -300.");

    // Receipts and payments in one column: a share of their sum would mislead.
    chart.showColumn(QStringLiteral("μισθός"),
                     {{QStringLiteral("1/1/2024"), 50}, {QStringLiteral("1/2/2024"), -20}});
    EXPECT_EQ(walk(chart), (QList<QStringList>{{"Περίοδος", "Ποσό", "Μερίδιο"},
                                               {"1/1/2024", "50", ""},
                                               {"1/2/2024", "-20", ""}}));
}

TEST(ChartReading, TheBalanceCourseIsReadMonthByMonthWithTheForecastMarked)
{
    BalanceCourseChart chart;
    chart.setRegionalSettings(RegionalSettings::greek());
    chart.setCourse({{QStringLiteral("10/26"), 1500}, {QStringLiteral("11/26"), 1200.5}},
                    {{QStringLiteral("12/26"), 300}, {QStringLiteral("1/27"), 900}}, 0,
                    QStringLiteral("Χαμηλότερο υπόλοιπο: Δεκέμβριος 2026, 300,00 €"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chart)->text(QAccessible::Name),
              "Υπόλοιπο στο τέλος του μήνα");
    EXPECT_EQ(walk(chart), (QList<QStringList>{{"Μήνας", "Υπόλοιπο", "Είδος"},
                                               {"10/26", "1.500", "από τις κινήσεις"},
                                               {"11/26", "1.200,5", "από τις κινήσεις"},
                                               {"12/26", "300", "πρόβλεψη, το χαμηλότερο"},
                                               {"1/27", "900", "πρόβλεψη"}}));
    EXPECT_EQ(descriptionOf(chart),
              "2 μήνες από τις κινήσεις έως 11/26 και 2 μήνες πρόβλεψης έως 1/27· χαμηλότερο "
              "υπόλοιπο: Δεκέμβριος 2026, 300,00 €.");
}

TEST(ChartReading, AChartWithoutFiguresSaysSo)
{
    PieChart3D pie;
    SeriesBarChart bars;
    BalanceCourseChart course;
    for (QWidget* chart : std::initializer_list<QWidget*>{&pie, &bars, &course}) {
        ASSERT_NE(tableOf(*chart), nullptr);
        EXPECT_EQ(tableOf(*chart)->rowCount(), 0);
        EXPECT_EQ(descriptionOf(*chart), "Δεν υπάρχουν ποσά για γράφημα.");
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(chart)->text(QAccessible::Name).isEmpty());
    }
}

} // namespace
} // namespace tamisko
