#pragma once

#include "core/json_snapshot.h"

// A transfer model that keeps the decoded answer object. The endpoint groups build them; the
// domain mappers turn them into entities.
class PosJsonResponse
{
public:
    const JsonSnapshot &answer() const { return m_answer; }
    const Json &json() const { return m_answer.snapshot(); }
    Json toJson() const { return m_answer.toJson(); }

protected:
    PosJsonResponse() = default;
    JsonSnapshot m_answer;
};

// Adds the static fromJson of a model that only keeps its answer.
template<class Derived>
class PosKeptResponse : public PosJsonResponse
{
public:
    static Derived fromJson(Json answer)
    {
        Derived model;
        model.m_answer = JsonSnapshot(std::move(answer));
        return model;
    }
};

// Answers kept whole, without getters of their own.
class PosFloorPlanResponse final : public PosKeptResponse<PosFloorPlanResponse> {};
class PosOrderActionResponse final : public PosKeptResponse<PosOrderActionResponse> {};
class PosOrdersHistoryResponse final : public PosKeptResponse<PosOrdersHistoryResponse> {};
class PosReceiptResponse final : public PosKeptResponse<PosReceiptResponse> {};
class PosPrintQueuePollResponse final : public PosKeptResponse<PosPrintQueuePollResponse> {};
class PosSettingsResponse final : public PosKeptResponse<PosSettingsResponse> {};
class PosPrintConfigResponse final : public PosKeptResponse<PosPrintConfigResponse> {};
class PosReceiptSampleResponse final : public PosKeptResponse<PosReceiptSampleResponse> {};
class PosDailyReportResponse final : public PosKeptResponse<PosDailyReportResponse> {};
class PosRangeReportResponse final : public PosKeptResponse<PosRangeReportResponse> {};
class PosInvoicesReportResponse final : public PosKeptResponse<PosInvoicesReportResponse> {};
class PosDebtsReportResponse final : public PosKeptResponse<PosDebtsReportResponse> {};
class PosKitchenVoidsReportResponse final : public PosKeptResponse<PosKitchenVoidsReportResponse> {};
class PosStationSalesReportResponse final : public PosKeptResponse<PosStationSalesReportResponse> {};
class PosReportPrintPayloadResponse final : public PosKeptResponse<PosReportPrintPayloadResponse> {};
class PosShiftTablesResponse final : public PosKeptResponse<PosShiftTablesResponse> {};
