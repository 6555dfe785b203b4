#pragma once

// Everything of the shop database's schema: the 24 tables with their rows, partial rows and
// descriptions, the schema object, typed statements, GUIDs and the schema errors.
#include "tavlo/db/schema/app_database_schema.h"
#include "tavlo/db/schema/field.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/db/schema/schema_errors.h"
#include "tavlo/db/schema/table_description.h"
#include "tavlo/db/schema/table_statements.h"
