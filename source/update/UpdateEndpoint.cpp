/*
 * Builds the shipped endpoint: the version path over https on the build's host, also the only
 * download host.
 */
#include "UpdateEndpoint.h"

#ifndef SELMO_UPDATE_HOST
#error "SELMO_UPDATE_HOST names the maker's version server; the build sets it"
#endif

UpdateEndpoint UpdateEndpoint::makersServer()
{
    const juce::String host { SELMO_UPDATE_HOST };

    UpdateEndpoint endpoint;
    endpoint.versionUrl = "https://" + host + kVersionPath;
    endpoint.downloadHost = host;
    return endpoint;
}
