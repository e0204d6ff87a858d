// The whole dictconv library: dictionaries and their cursors, the queries
// and the figures, building, its texts, the errors, the version and the file
// format.
#pragma once

#include "dictconv/Build.h"
#include "dictconv/Cursor.h"
#include "dictconv/Dictionary.h"
#include "dictconv/Errors.h"
#include "dictconv/Format.h"
#include "dictconv/Queries.h"
#include "dictconv/Statistics.h"
#include "dictconv/Texts.h"
#include "dictconv/Version.h"
