#pragma once
// The cells of a tab's table as values: rows 1..Rows and columns 1..Cols, addressed as
// (column, row) like the table itself (row 0 and column 0 are the table's headings and hold
// no values). A cell outside them reads empty and takes nothing. The tab's values also say
// which cells have a read copy; a cell with one is changed when its text differs from it.

#include <QString>

#include <array>
#include <optional>

namespace olmar {

template <int Rows, int Cols>
class ValueCells {
public:
    QString cell(int col, int row) const { return inTable(col, row) ? cells_[size_t(row)][size_t(col)] : QString(); }
    void setCell(int col, int row, const QString &text)
    {
        if (inTable(col, row))
            cells_[size_t(row)][size_t(col)] = text;
    }

protected:
    bool differs(const std::optional<QString> &readCopy, int col, int row) const
    {
        return readCopy && *readCopy != cell(col, row);
    }

private:
    static bool inTable(int col, int row) { return row >= 1 && row <= Rows && col >= 1 && col <= Cols; }
    std::array<std::array<QString, Cols + 1>, Rows + 1> cells_;
};

} // namespace olmar
