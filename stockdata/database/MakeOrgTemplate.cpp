// Build tool: writes the template folder of new projects (kvpro.mdb at
// version 1 and an empty IMAGE folder) from the schema code.
//
//   MakeOrgTemplate <ORG folder>

#include <QString>

#include <cstdio>

#include "ProjectSchema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: MakeOrgTemplate <ORG folder>\n", stderr);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!kv::WriteProjectTemplate(folder)) {
    std::fprintf(stderr, "MakeOrgTemplate: cannot write the template into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
