#pragma once

namespace TestSupport {

// Makes the toolkit's application object on the first call. It is kept to the end of the
// process: Qt must outlive every widget, also leaked ones.
void ensureQtApplication();

}  // namespace TestSupport
