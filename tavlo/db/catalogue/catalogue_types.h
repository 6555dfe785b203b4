#pragma once

// What callers of the catalogue see: the item, price, group, unit, picture and attribute rows and
// the joined item view, without the table descriptions or the DbContext functions (catalogue.h).

#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/mat_categories_row.h"
#include "tavlo/db/schema/mat_images_row.h"
#include "tavlo/db/schema/mat_prices_row.h"
#include "tavlo/db/schema/mats_row.h"
#include "tavlo/db/schema/units_row.h"
#include "tavlo/db/schema/x_center_details_row.h"
#include "tavlo/db/schema/x_centers_row.h"
#include "tavlo/db/x_answer.h"
