// The whole dictconv library: dictionaries and their cursors, the queries,
// building, the errors and the version.
#pragma once

#include "dictconv/Build.h"
#include "dictconv/Cursor.h"
#include "dictconv/Dictionary.h"
#include "dictconv/Errors.h"
#include "dictconv/Queries.h"
#include "dictconv/Version.h"
