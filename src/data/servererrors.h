// Refusals of the database server in the user's words.
//
// The common refusals are recognised by their status codes and named in the
// terms of the registers: "Район с кадастровым номером 021 уже есть",
// "Запись нельзя удалить: на нее ссылаются кадастровые кварталы". The words
// come from the table of database terms (dbterms.h): the constraint or table
// named in the server's message gives the register and the field. Anything
// not recognised keeps the server's own text.
#pragma once

#include "fb/error.h"

#include <QString>

#include <exception>

namespace data {

class Dataset;

// Where the refusal happened, when known: the dataset whose row was being
// written gives field labels and the values the user typed.
struct ErrorContext {
    const Dataset* dataset = nullptr;
};

// The text for a server error: mapped refusals in Russian, anything else the
// server's own text.
QString serverErrorText(const fb::ServerError& e, const ErrorContext& context = {});

// The text for any error of the program: server errors as above, the
// program's own errors by their message, anything else by what().
QString errorText(const std::exception& e, const ErrorContext& context = {});

// The connection to the server is gone: nothing of the failed action was
// committed, and every further statement fails until the program connects
// again.
bool isConnectionLost(const std::exception& e);

// The server's own text when errorText() put it into other words, for the
// details of a message box; empty otherwise.
QString errorDetails(const std::exception& e, const ErrorContext& context = {});

} // namespace data
