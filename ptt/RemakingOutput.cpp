/*
 * Wraps an output that may not exist yet. Make runs the maker and Open makes the output when there
 * is none. Until an output exists, State is unavailable and Failure and Describe give the last
 * reason. Retry remakes the output only while it is opened, then opens it and restores the keyed
 * state last asked for.
 */
#include "ptt/RemakingOutput.h"

TRemakingOutput::TRemakingOutput(TMaker make, std::string name) : make_(std::move(make)), name_(std::move(name)) {}

void TRemakingOutput::Make() {
  try {
    inner_ = make_();
    failure_.clear();
  } catch (const EKeyingOutput& error) {
    failure_ = error.what();
    throw;
  }
}

void TRemakingOutput::Open() {
  opened_ = true;
  if (!inner_) Make();
  inner_->Open();
}

void TRemakingOutput::Close() noexcept {
  opened_ = false;
  if (inner_) inner_->Close();
}

void TRemakingOutput::SetKeyed(bool keyed) noexcept {
  wanted_ = keyed;
  if (inner_) inner_->SetKeyed(keyed);
}

TKeyingOutput::TState TRemakingOutput::State() const { return inner_ ? inner_->State() : TState::kUnavailable; }

std::string TRemakingOutput::Failure() const { return inner_ ? inner_->Failure() : failure_; }

void TRemakingOutput::Retry() noexcept {
  if (inner_) {
    inner_->Retry();
    return;
  }
  if (!opened_) return;
  try {
    Make();
    inner_->Open();
    inner_->SetKeyed(wanted_);
  } catch (const std::exception& error) {
    failure_ = error.what();
    inner_.reset();
  }
}

std::string TRemakingOutput::Describe() const { return inner_ ? inner_->Describe() : name_ + " — not found"; }
