/*
 * Wraps a route handler into an httplib handler that prepares a Call, runs the requested steps and
 * then the handler. A step that fails has already written its answer, so the wrapper just returns.
 * The handler answers through the same Call, whose refused flag decides at the end whether an open
 * transaction is committed.
 */
#include "route.h"

#include "resultcodes.h"
#include "store.h"

#include <SQLiteCpp/Transaction.h>

#include <mutex>

Call::Call(Service &service, const httplib::Request &req, httplib::Response &res)
    : service(service), store(service.store()), req(req), res(res)
{
}

QueryParams Call::params() const
{
    return queryOf(req);
}

ListQuery Call::query() const
{
    return ListQuery::parse(params());
}

void Call::ok(const Json &data)
{
    ::reply(res, envelope(rc::kOk, data));
}

void Call::replyList(std::vector<Json> records)
{
    reply(query().answer(std::move(records)));
}

void Call::reply(const Json &answer)
{
    ::reply(res, answer);
}

void Call::refuse(int result, const std::string &message, int status)
{
    m_refused = true;
    ::refuse(res, result, message, status);
}

Service::Handler route(Service &service, unsigned steps, RouteHandler handler)
{
    Service *s = &service;
    return [s, steps, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        try {
            Call call(*s, req, res);
            if (steps & kCaller) {
                call.user = s->caller(req, res);
                if (!call.user)
                    return;
            }
            if (steps & kBody) {
                auto body = jsonBody(req, res);
                if (!body)
                    return;
                call.body = std::move(*body);
            }
            // Declared before the transaction and so destroyed after it: a rollback still happens
            // under the store lock.
            std::unique_lock<std::recursive_mutex> guard;
            if (steps & (kLocked | kTransaction))
                guard = call.store.lock();
            std::optional<SQLite::Transaction> tx;
            if (steps & kTransaction)
                tx.emplace(call.store.db());
            handler(call);
            // Without commit() the SQLiteCpp transaction rolls back in its destructor, which
            // covers a refusal as well as an exception.
            if (tx && !call.refused())
                tx->commit();
        } catch (const QueryError &e) {
            refuse(res, rc::kBadRequest, e.what(), 400);
        }
    };
}
