#include "platform/Handler.h"

#include <cstdio>
#include <utility>

namespace {
std::function<void(const std::string&)>& Report() {
  static std::function<void(const std::string&)> report;
  return report;
}
}  // namespace

void SetHandlerErrorReport(std::function<void(const std::string&)> report) { Report() = std::move(report); }

void ReportHandlerError(const std::string& text) {
  if (Report()) {
    Report()(text);
    return;
  }
  // No front end has said where errors go (a service, a tool): standard error.
  std::fprintf(stderr, "%s\n", text.c_str());
}
