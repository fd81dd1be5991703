#pragma once

#include <juce_core/juce_core.h>

/** Where and how the checker asks for the version document. The shipped
    program always uses makersServer(); tests hand the checker another one that
    points at a server of their own on the loopback interface. */
struct UpdateEndpoint
{
    /** The version document's full address. */
    juce::String versionUrl;
    /** The only host a download address may name. */
    juce::String downloadHost;
    /** A PEM file whose certificates are the only ones trusted; empty trusts
        the system's store. Certificates are checked either way. */
    juce::String trustedCertificates;
    /** Time allowed for connecting, in ms. */
    int connectTimeoutMs = 5000;
    /** Time allowed for the whole request, redirects and body included, in ms. */
    int deadlineMs = 10000;

    /** Redirects followed before the request counts as failed. */
    static constexpr int kMaxRedirects = 5;
    /** Path of the version document on the maker's server. */
    static constexpr const char* kVersionPath = "/api/version.json";

    /** The maker's version server, whose host is a build setting. */
    static UpdateEndpoint makersServer();
};
