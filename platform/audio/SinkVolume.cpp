/*
 * Follows and sets the volume of the default output over a PulseLink. Once connected, it
 * subscribes to changes and makes a first query; each change event starts another. A query asks
 * for the default sink's name, then for that sink, stores its name and channel count and reports
 * its volume. Set posts a job that uses the stored values, so they are shared without a lock.
 */
#include "audio/SinkVolume.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <algorithm>

// Volumes pass to libpulse unconverted, so both scales must agree.
static_assert(SinkVolume::kMaximum == PA_VOLUME_NORM);

SinkVolume::SinkVolume() : m_link("Ubo Remote volume") {}

SinkVolume::~SinkVolume() {
    // Members are destroyed in reverse order, so m_sink and m_callbacks would go before m_link;
    // closing first ends the thread that uses them.
    Close();
}

bool SinkVolume::Open(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
    PulseLink::Callbacks link;
    link.ready = [this](pa_context* c) {
        pa_context_set_subscribe_callback(
            c,
            [](pa_context* ctx, pa_subscription_event_type_t, uint32_t, void* self) {
                // Any change of an output or of the server (a new default output) is read again.
                static_cast<SinkVolume*>(self)->Query(ctx);
            },
            this);
        // Dropping the reference does not cancel the operation; libpulse keeps its own until it
        // completes.
        if (pa_operation* op = pa_context_subscribe(
                c, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(op);
        Query(c);
    };
    link.failed = m_callbacks.failed;
    return m_link.Start(std::move(link));
}

void SinkVolume::Query(pa_context* context) {
    pa_operation* op = pa_context_get_server_info(
        context,
        [](pa_context* c, const pa_server_info* info, void* self) {
            if (!info || !info->default_sink_name)
                return;
            pa_operation* sinkOp = pa_context_get_sink_info_by_name(
                c, info->default_sink_name,
                [](pa_context*, const pa_sink_info* sink, int eol, void* me) {
                    // libpulse ends a sink reply with an extra call that has eol set and no sink;
                    // an error arrives the same way.
                    if (eol || !sink)
                        return;
                    auto* volume = static_cast<SinkVolume*>(me);
                    volume->m_sink = sink->name;
                    volume->m_channels = sink->volume.channels ? sink->volume.channels : 1;
                    // The loudest channel stands for the output, and an output amplified beyond
                    // 100 % is reported as kMaximum.
                    if (volume->m_callbacks.changed)
                        volume->m_callbacks.changed(std::min<std::uint32_t>(pa_cvolume_max(&sink->volume), kMaximum));
                },
                self);
            if (sinkOp)
                pa_operation_unref(sinkOp);
        },
        this);
    if (op)
        pa_operation_unref(op);
}

void SinkVolume::Set(std::uint32_t volume) {
    volume = std::min(volume, kMaximum);
    m_link.Post([this, volume](pa_context* c) {
        // Until the first query is answered no sink is known, and the request is dropped.
        if (m_sink.empty())
            return;
        pa_cvolume cv;
        pa_cvolume_set(&cv, m_channels, volume);
        if (pa_operation* op = pa_context_set_sink_volume_by_name(c, m_sink.c_str(), &cv, nullptr, nullptr))
            pa_operation_unref(op);
    });
}

void SinkVolume::Close() {
    m_link.Stop();
}
