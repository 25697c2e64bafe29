/*
 * Defines the global current project and resets records to their defaults.
 */
#include "ProjectRecord.h"

ProjectRecord CurrentProject;

void ProjectRecordInit(ProjectRecord& record) { record = ProjectRecord(); }
