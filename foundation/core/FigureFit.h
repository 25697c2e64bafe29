#pragma once

// Figures that never show cut. A figure, a date or a code of digits whose
// end is cut off reads as another value, so a cell too narrow for one draws
// it whole at a smaller size, down to kMinFigurePercent of its font, and
// otherwise fills itself with "#" (the user then widens the column). A date
// or a time of day is never replaced by "#": it shrinks as far as its cell
// needs. Lists on paper and PDF and the data grids on screen fit figures the
// same way; each measures with its own face metrics.

#include <QString>
#include <functional>

namespace kv {

// True for a cell text that reads as a figure, a date or a time: ASCII
// digits with the signs and separators of numbers and dates (, . + - / :)
// and at least one digit, or a date followed by a blank and a time of day.
bool IsFigureText(const QString& text);

// True for a date ("2025/1/31", "25/01/31", "1/31"), a time of day ("9:05",
// "09:05:59") or a date, one blank and a time of day, written with ASCII
// digits.
bool IsDateText(const QString& text);

// The smallest size, in percent of the font, that a figure is shrunk to
// before its cell is filled with "#" instead.
inline constexpr int kMinFigurePercent = 70;

// The width a text takes at `scale` times the font's size.
using FigureWidthAt = std::function<double(const QString& text, double scale)>;

// What a cell with `room` for its text draws for `text`; a text fits when
// it is narrower than `room`. A text that fits is kept at scale 1. One that
// does not is kept at the largest whole percentage of the font's size, down
// to kMinFigurePercent, at which it fits (`scale` then holds that
// fraction). Otherwise the result is as many "#" as fit at the full size
// (at least one) and `scale` is 1. A date (IsDateText) goes on shrinking
// below kMinFigurePercent, down to 1 % of the font, and is never "#".
QString FitFigure(const QString& text, double room, const FigureWidthAt& widthAt, double& scale);

// The mark between the start and the end of a shortened code.
inline constexpr char16_t kCodeMark = u'\u2026';

// What a cell with `room` draws for a code that identifies something (an
// item number, a goods ID, a JAN code, a postcode, a telephone number),
// whatever characters it holds. Codes that differ only at their end (the
// serial part, the check digit) must stay different, so it is never "#"
// and never only its start: whole when it fits; else whole at the largest
// whole percentage of the font's size, down to kMinFigurePercent, at which
// it fits (`scale`); else at kMinFigurePercent its start and its end with
// kCodeMark between ("4901…7894"). Where the room holds fewer than
// kCodeBothEnds characters beside the mark, the end alone ("…894"); where it
// holds none, the mark alone.
QString FitCode(const QString& text, double room, const FigureWidthAt& widthAt, double& scale);

// Characters a shortened code must keep beside the mark to show its start
// as well as its end.
inline constexpr int kCodeBothEnds = 4;

// `text` shortened to its start and end around kCodeMark so that it is
// narrower than `room` by `width` (the rule of FitCode at one size): as many
// whole characters as fit, the end keeping the larger half.
QString ShortenCode(const QString& text, double room, const std::function<double(const QString&)>& width);

}  // namespace kv
