// Local paper estimate on a coarse grid of cells: the dominant colour of each cell (the paper, or the
// band or tint the cell sits on, whichever covers most of it), the noise around it, the stroke threshold
// that follows from the local contrast, and whether the cell lies in a picture.
#pragma once

#include "ColourMath.h"
#include "CompressorSettings.h"
#include "ScanImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace colourclustering {

struct PaperCell {
    YccColour paper;      // dominant colour, in detection space
    uint8_t bgr[3] = {};  // the same colour as blue, green, red
    float noise = 0;      // standard deviation of the luma around the dominant colour
    float coverage = 0;   // share of the cell's pixels near the dominant colour
    float threshold = 0;  // distance from the paper beyond which a pixel is a stroke candidate
    bool picture = false; // the cell lies in a photo or other continuous-tone region
};

class BackgroundGrid {
public:
    BackgroundGrid(const ScanImage& scan, const CompressorSettings& settings);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int CellSize() const { return cellSize_; }
    const PaperCell& Cell(int column, int row) const {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }
    const PaperCell& CellAtPixel(int x, int y) const {
        return Cell(std::min(x / cellSize_, columns_ - 1), std::min(y / cellSize_, rows_ - 1));
    }
    // Smallest threshold among a cell and its eight neighbours: below it no pixel of the cell is ink.
    float LowestNearbyThreshold(int column, int row) const {
        return lowestNearby_[static_cast<size_t>(row) * columns_ + column];
    }
    // The colour most of the page's cells sit on.
    const uint8_t* DominantPaper() const { return dominant_; }
    // The luma noise of that paper: the scan's grain.
    float PaperNoise() const { return paperNoise_; }

private:
    struct CellSums;
    PaperCell& MutableCell(int column, int row) {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }
    void MeasureCellRow(const ScanImage& scan, int row, std::vector<CellSums>& sums);
    void FillUnreliableCells();
    std::vector<uint8_t> ReliableCells() const;
    void SpreadIntoUnknownCells(std::vector<uint8_t> known, size_t unknown);
    void MarkPictureCells();
    void GrowPictureCells(int minimumNeighbours);
    void FillPictureHoles();
    void SetThresholds(const std::vector<CellSums>& sums, const CompressorSettings& settings);
    void FindDominantPaper();

    int columns_ = 0;
    int rows_ = 0;
    int cellSize_ = 0;
    std::vector<PaperCell> cells_;
    std::vector<float> lowestNearby_;
    uint8_t dominant_[3] = {255, 255, 255};
    float paperNoise_ = 2.0f;
};

// How far the scan pixel at x, y stands out from the paper of its cell.
inline int PaperContrast(const ScanImage& scan, const BackgroundGrid& grid, int x, int y) {
    const uint8_t* p = scan.Row(y) + x * 3;
    return YccDistance(ToYcc(p[0], p[1], p[2]), grid.CellAtPixel(x, y).paper);
}

} // namespace colourclustering
