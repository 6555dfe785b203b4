#pragma once

// The currency controls of the document screens, in one include.
#include "tavlo/documents/foreign_text.h"
#include "tavlo/ui/currency/convert_amount.h"
#include "tavlo/ui/currency/currency_pickers.h"
#include "tavlo/ui/currency/foreign_tag.h"
#include "tavlo/ui/currency/list_rate.h"
#include "tavlo/ui/currency/rate_field.h"
