// Where the schema files of the tests are (SchemaTestSupport.h). The folder
// is compiled into this one file only, so that the test sources themselves
// carry no path of the checkout.
#include <QString>

namespace kvtest {

QString ProjectSchemaFile() { return QStringLiteral(MORVANE_PROJECT_SCHEMA_DIR "/project_schema.txt"); }
QString TemplateSchemaFile() { return QStringLiteral(MORVANE_PROJECT_SCHEMA_DIR "/project_schema_v1.txt"); }

}  // namespace kvtest
