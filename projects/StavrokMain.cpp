// Entry of the main program.
#include <QApplication>
#include <QMainWindow>

#include "AppEnvironment.h"

int main(int argc, char** argv) {
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  kv::ApplyHouseFonts();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Morvane Professional Edition"));
  window.resize(800, 600);
  window.show();
  app.exec();
  return 0;
}
