#pragma once

// The check's advice on how answers read where the letters put them (see AnswerFit.h), made
// into findings. Internal to the check: checkProject() calls these once per question or list.

#include "generation/AnswerFit.h"
#include "generation/Check.h"
#include "model/ProjectRecord.h"

#include <vector>

namespace quillomat::detail {

// A one-line answer typed as a sentence of its own (a capital, a final full stop) where most
// of its places in the letters, `context`, put it inside one.
void addLineFit(const ProjectRecord& record, Field field, const ContextCount& context,
                const std::vector<LetterUse>& letters, std::vector<Finding>& findings);

// A stated number of bonuses that is not the number given.
void addBonusCount(const ProjectRecord& record, const std::vector<LetterUse>& letters, std::vector<Finding>& findings);

// A list's items punctuated unlike each other.
void addItemsFit(const ProjectRecord& record, Field field, std::vector<Finding>& findings);

// A list's items that all end in a full stop where most item lines, `context`, go on after it.
void addItemStops(const ProjectRecord& record, Field field, const ContextCount& context,
                  std::vector<Finding>& findings);

} // namespace quillomat::detail
