#pragma once

#include "generation/GenerationRun.h"

namespace quillomat::test {

// The kinds and the first templates of each, by the short names the tests' tables use.
inline constexpr TemplateKind kText = TemplateKind::Text;
inline constexpr TemplateKind kHtml = TemplateKind::Html;
inline const TemplateEntry kText1{1, TemplateKind::Text};
inline const TemplateEntry kText2{2, TemplateKind::Text};
inline const TemplateEntry kHtml1{1, TemplateKind::Html};

} // namespace quillomat::test
