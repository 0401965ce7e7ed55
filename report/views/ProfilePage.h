#pragma once

#include "report/views/ViewPage.h"
#include "store/views/ResultViews.h"

// The profile of one result on an A4 page: its four stens as bars on the sten scale with the
// average band shaded, the adaptation group in words, the lie score marked where the result is not
// to be trusted, and, when the person has other results, their history as one line per
// examination and a table.
namespace ProfilePage {

// The average band, as the conclusion's own note reads it: «Средний бал 4-6 балов».
inline constexpr int BandLow = 4;
inline constexpr int BandHigh = 6;
inline constexpr int HistoryLines = 6; // the latest examinations drawn as lines
inline constexpr int HistoryRows = 11; // the latest examinations listed in the table

// Whether the result's lie score says it is not to be trusted.
bool lieMarked(const ResultCard &card);

// The four stens as bars; the chart sits in `frame`.
BarChart profileChart(const ResultCard &card, const QRectF &frame);
// The latest examinations as lines over the four scales, with a legend of their dates.
LinesChart historyChart(const QList<ResultCard> &history, const QRectF &frame);

// The page: `history` is every result of the person in date order (it may hold `card` itself);
// with no other result only the profile is drawn.
ViewPage page(const ResultCard &card, const QList<ResultCard> &history = {});
ViewDocument document(const ResultCard &card, const QList<ResultCard> &history = {});

// The title line of the page: the person, the unit and the date.
QString titleLine(const ResultCard &card);

} // namespace ProfilePage
