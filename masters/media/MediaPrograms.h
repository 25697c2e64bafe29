#pragma once

// The programs the picture windows start, from section STANDARD of the
// settings:
//  * PAINT_PATH, the paint program ("ペイントブラシで編集"); when absent
//    "kolourpaint" if it is found on the PATH, else "xdg-open". A program
//    that hands the file to an instance already running and ends at once
//    (xdg-open often does) ends the wait before the editing ends.
//  * PELVANE_PATH, the background remover; when absent "Pelvane" in the
//    folder of the running program.

#include <QString>

namespace kv {

QString PaintProgram();
QString BackgroundRemoverProgram();

}  // namespace kv
