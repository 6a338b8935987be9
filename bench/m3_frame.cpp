/*
 * One frame of a full match-3 board, 21 by 11 cells: the game's frame on
 * the headless platform (input, the board's update, its dialogs and panel,
 * every drawing pass of the board to the recording device). The board
 * has goal tiles, walls of both kinds and stones under a third of its
 * cells and plays on between frames, so pieces fall and lines go now and
 * then (a move is made whenever it is calm). The CPU side only: the
 * recording device keeps the draws and sends nothing to a GPU.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "match3/board_local.h"
#include "support/m3_harness.h"
#include "support/m3_player.h"

namespace {

M3Level FullBoard()
{
    M3Level level;
    for (int y = 0; y < M3_ROWS; ++y) {
        std::string row;
        for (int x = 0; x < M3_COLUMNS; ++x)
            row += "?TWS"[(x * 7 + y * 3) % 4];
        level.rows.push_back(row);
    }
    level.legend['T'] = "AnyItem=\"1\" Tiles=\"1\"";
    level.legend['W'] = "AnyItem=\"1\" RightWall=\"1\"";
    level.legend['S'] = "AnyItem=\"1\" BottomStones=\"1\"";
    level.holdOpen = false;
    return level;
}

void BM_M3FullBoardFrame(benchmark::State& state)
{
    M3Harness h(7);
    h.WriteDialogs();
    CM3* board = h.Load(FullBoard());
    if (!board || !h.RunUntilReady()) {
        state.SkipWithError("the board did not start");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        if (M3_BoardIsCalm(*board)) {
            M3Move m;
            if (M3_PlanMove(*board, &m))
                h.Swap(m.x1, m.y1, m.x2, m.y2);
        }
        h.Play(1);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["moves"] = double(board->movesMade);
}
BENCHMARK(BM_M3FullBoardFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
